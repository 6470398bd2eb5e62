// The Log folder kept within a bound. The updater writes a download log of
// its own for every round, and at the hourly rhythm of "SLEEP" that would be
// 168 new files a week for ever; before each round the oldest of its logs
// go, so that with the round's own one the folder holds at most the newest
// kKeptLogs of them, none older than kKeptLogAge (whichever is fewer). Only
// the updater's own logs are counted and removed: the setup's install logs
// and every other file stay, and so does a log some program holds open.
#pragma once

#include <chrono>
#include <string>

namespace kestrova::aktualizator {

/// What begins the name of every log of the updater.
inline constexpr const char* kUpdaterLogPrefix = "Aktualizator_";
/// A week of rounds at the hourly rhythm (two at the rhythm after idle
/// rounds): enough to see when data stopped arriving and how often a
/// failure came back, while the folder stays at a few hundred kilobytes.
inline constexpr int kKeptLogs = 168;
/// Nothing older than a month is kept, however few the rounds.
inline constexpr std::chrono::hours kKeptLogAge{24 * 30};

/// Before a round: removes from LOG_FOLDER (a Windows path ending with "\")
/// the plain files named PREFIX + "*.xml" beyond the newest KEPT - 1 (by
/// the time of their last write) and every one last written more than AGE
/// before NOW, except those a program holds open. The number removed.
int MakeRoomForALog(const std::string& logFolder, std::chrono::system_clock::time_point now,
                    const std::string& prefix = kUpdaterLogPrefix, int kept = kKeptLogs,
                    std::chrono::system_clock::duration age = kKeptLogAge);

}  // namespace kestrova::aktualizator
