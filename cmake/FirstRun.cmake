# The first-run databases of a new program folder, built with the sqlite3
# tool into share/ferrydesk/firstrun/ beside the build's lib/ folder, where
# the library looks for them (and where they are installed):
#   FDK00.mdb                the repository: every table and the view Q_ALL_JOBS
#   UserFun00.mdb            the user-function database: its table, empty
#   DataExample/mdb/Lab00.mdb a small example database
# Each file is written under a temporary name and renamed when complete.
# Their scripts lie in data/firstrun/, where every layer may read them:
#   FD_REPOSITORY_DDL        the repository's schema, for tests of statements on it
#   fdk_firstrun             the target that builds the files; what needs them
#                            in place at run time depends on it
include_guard(GLOBAL)
find_program(FD_SQLITE3 sqlite3 REQUIRED)
set(FDK_FIRSTRUN_DIR "${CMAKE_BINARY_DIR}/share/ferrydesk/firstrun")
set(_fd_firstrun_src "${CMAKE_SOURCE_DIR}/data/firstrun")
set(FD_REPOSITORY_DDL "${_fd_firstrun_src}/fdk00.sql")

function(_fd_firstrun_db output script)
  set(out "${FDK_FIRSTRUN_DIR}/${output}")
  get_filename_component(dir "${out}" DIRECTORY)
  if(script)
    set(read ".read '${script}'")
    set(deps "${script}")
  else()
    set(read "PRAGMA user_version = 0;")
    set(deps "")
  endif()
  add_custom_command(
    OUTPUT "${out}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${dir}"
    COMMAND "${CMAKE_COMMAND}" -E rm -f "${out}.part"
    COMMAND "${FD_SQLITE3}" -bail -batch "${out}.part" "${read}"
    COMMAND "${CMAKE_COMMAND}" -E rename "${out}.part" "${out}"
    DEPENDS ${deps}
    COMMENT "First-run database ${output}"
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY FD_FIRSTRUN_OUTPUTS "${out}")
endfunction()

_fd_firstrun_db("FDK00.mdb" "${_fd_firstrun_src}/fdk00.sql")
_fd_firstrun_db("UserFun00.mdb" "${_fd_firstrun_src}/userfun00.sql")
_fd_firstrun_db("DataExample/mdb/Lab00.mdb" "${_fd_firstrun_src}/lab00.sql")
get_property(_fd_firstrun_outputs GLOBAL PROPERTY FD_FIRSTRUN_OUTPUTS)
add_custom_target(fdk_firstrun ALL DEPENDS ${_fd_firstrun_outputs})

install(FILES "${FDK_FIRSTRUN_DIR}/FDK00.mdb" "${FDK_FIRSTRUN_DIR}/UserFun00.mdb"
        DESTINATION share/ferrydesk/firstrun)
install(FILES "${FDK_FIRSTRUN_DIR}/DataExample/mdb/Lab00.mdb"
        DESTINATION share/ferrydesk/firstrun/DataExample/mdb)
