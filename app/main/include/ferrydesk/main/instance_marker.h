#pragma once
// The single-instance marker: a lock file held for the run, one per program
// folder, so only the first instance on a folder removes the engine's
// leftover files there.

#include <string>

namespace ferrydesk {

// Where the marker of the program folder lies: $XDG_RUNTIME_DIR when it is
// set and private to this user, else the program folder.
std::string InstanceMarkerPath(const std::string& programFolder);
// 1: taken; -1: another process holds it; 0: this process holds a marker
// already, or the lock file cannot be made.
int CreateInstanceMarker(const std::string& programFolder);
// True when some process holds the folder's marker.
bool InstanceMarkerExists(const std::string& programFolder);
int MarkInstance(const std::string& programFolder);
// Lets the marker go (the end of the run).
void ReleaseInstanceMarker();

// Removes the regular files "VORX_*.XML" of the folder; errors are ignored.
void DeleteEngineTempFiles(const std::string& folder);

}  // namespace ferrydesk
