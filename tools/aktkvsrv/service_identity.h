// Who the updater service is to the service control manager and to the
// window system.
#pragma once

namespace kestrova::aktkvsrv {

inline constexpr const char* kServiceName = "kVUpd_SVC";
inline constexpr const char* kDisplayName = "Aktualizator Kestrova PRO";
inline constexpr const char* kWindowClass = "TkVUpd_SVC";

}  // namespace kestrova::aktkvsrv
