// libcurl's process-wide start-up, done once before the first handle.
#pragma once

namespace kestrova::net {

void EnsureCurlGlobal();

}  // namespace kestrova::net
