<?xml version='1.0'?>
<xsl:stylesheet
   xmlns:xsl = 'http://www.w3.org/TR/WD-xsl'
   xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'
   xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'
   xmlns:rs='urn:schemas-microsoft-com:rowset'
   xmlns:z='#RowsetSchema'
>
  <xsl:template match=' / '>
    <HTML>
      <BODY>
        <TABLE BORDER='; 2; '>
          <TR>
            <TD>id</TD>
            <TD>name</TD>
            <TD>note</TD>
            <TD>price</TD>
            <TD>born</TD>
          </TR>
          <xsl:for-each select='xml/rs:data/z:row'>
            <TR>
              <TD><xsl:value-of select='@id'/></TD>
              <TD><xsl:value-of select='@name'/></TD>
              <TD><xsl:value-of select='@note'/></TD>
              <TD><xsl:value-of select='@price'/></TD>
              <TD><xsl:value-of select='@born'/></TD>
            </TR>
          </xsl:for-each>
        </TABLE>
      </BODY>
    </HTML>
  </xsl:template>
</xsl:stylesheet>
