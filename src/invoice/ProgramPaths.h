#pragma once
// Where the program's own files are. A portable installation (the build tree, or a copied folder
// the user may write) keeps everything beside the executable: data.dll, the templates, the help
// file and the settings file (the program's path with ".ini"). An installed program finds the
// shipped files in <prefix>/share/vantrel and keeps the user's files in the user's folders: the
// settings in $XDG_CONFIG_HOME/vantrel (~/.config/vantrel), the catalogue in
// $XDG_DATA_HOME/vantrel (~/.local/share/vantrel), where the shipped data.dll is copied on first
// use.

#include <string>

namespace vantrel {

// The full path of the running executable ("" when it cannot be found).
std::string ProgramFile();

// The folder of the running executable, with a trailing "/".
std::string ProgramFolder();

// Everything the program needs to know about where its files are.
struct TProgramPaths {
  std::string programFolder;   // with trailing "/"
  std::string resourceFolder;  // shipped files (data.dll, templates, help), with trailing "/"
  std::string settingsFile;    // the settings (INI) file
  std::string catalogueFile;   // the catalogue the program works on
  bool portable = true;        // true when the user's files stay beside the program
};

// The paths for an executable at `programFile`, with the user folders taken from the environment
// (XDG_CONFIG_HOME, XDG_DATA_HOME, HOME). Touches no file.
TProgramPaths ResolveProgramPaths(const std::string& programFile);

// The paths of the running executable.
TProgramPaths CurrentProgramPaths();

// The catalogue to open for `paths`: in a portable installation data.dll beside the program;
// otherwise the user's copy, made from the shipped data.dll when it is missing (the shipped file
// itself when no copy can be made).
std::string PrepareCatalogue(const TProgramPaths& paths);

// The catalogue the running program uses (PrepareCatalogue of CurrentProgramPaths()).
std::string DefaultCataloguePath();

}  // namespace vantrel
