#pragma once
// Where the program's own files are: the folder of the running executable (which holds data.dll,
// the templates and the help file in a portable installation), and the catalogue to use.

#include <string>

namespace vantrel {

// The folder of the running executable, with a trailing "/".
std::string ProgramFolder();

// The catalogue the program uses: data.dll beside the executable when that folder is writable
// (a portable installation); otherwise the user's data folder ($XDG_DATA_HOME/vantrel or
// ~/.local/share/vantrel), where the shipped data.dll is copied on first use.
std::string DefaultCataloguePath();

}  // namespace vantrel
