// The program files the setup fetches from the data server: the file list
// in FileVer (PobierzListePlikow), the walk that brings every listed file up
// to date from a kept archive copy or a download (SprawdzPliki), and its
// steps. All of it runs on the main thread.
#pragma once

#include <string>
#include <vector>

#include "net/wizard_context.h"

namespace kestrova::net {

inline constexpr const char* kFileListPath = "/Mody/PRO/LstFilesUTF.php";
inline constexpr const char* kComponentPath = "/Mody/PRO/get_zip.php";

/// True when a list with a valid digest arrived; its rows then replace the
/// FileVer rows of the same Nazwa. Rows with fewer than four fields are
/// skipped.
bool PobierzListePlikow(const WizardContext& context);

/// Brings every file listed in FileVer up to date. With FETCH_NOW off the
/// archives still needed are appended to NEEDED instead of downloaded.
void SprawdzPliki(const WizardContext& context, bool fetchNow, std::vector<std::string>& needed);

/// Downloads the archive ZIP (up to four attempts), keeps a copy in Pobrane
/// named by its MD5 and unpacks it into TARGET. EXPECTED is the archive's
/// Wersja: an archive whose MD5 differs counts as a failed attempt ("1"
/// names no digest). True when it was downloaded and unpacked.
bool PobierzZip(const WizardContext& context, const std::string& target, const std::string& zip,
                const std::string& expected);

/// Unpacks the kept copy KEPT into TARGET when its MD5 is EXPECTED; false
/// when there is no such intact copy. Raises std::runtime_error when the
/// unpacking fails.
bool RozpakujZPobranych(const WizardContext& context, const std::string& target,
                        const std::string& kept, const std::string& zip,
                        const std::string& expected);

/// The file's MD5 as 32 upper-case hexadecimal digits; "1" when the file
/// does not exist; empty when it cannot be read.
std::string MD5Pliku(const std::string& windowsPath);

/// The directory a listed file goes to: the installation directory for a
/// name containing ".exe" or "licencja" (any letter case), else the data
/// directory.
std::string TargetDirectory(const WizardContext& context, const std::string& name);

}  // namespace kestrova::net
