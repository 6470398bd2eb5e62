// Where the product keeps its data on the machine: the data directory,
// "<the machine-wide application-data folder>\Kestrova\". The setup, the
// downloader, the updater, the viewer and the support tools all find it
// here, so that they never disagree about it.
#pragma once

#include <optional>
#include <string>

namespace kestrova::install {

/// The data directory as a Windows path ending with "\". nullopt when the
/// machine-wide application-data folder cannot be told (the shell names
/// none, or the registry cannot be read); never raises and logs nothing:
/// each program says in its own way that it cannot go on.
std::optional<std::string> DataDirectory();

}  // namespace kestrova::install
