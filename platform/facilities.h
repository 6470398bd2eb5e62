// The Windows facilities of the machine, in one place: the one thing every
// program of the product has once per process (a run's own state travels in
// its run record instead). Code outside platform/ reaches them through Os();
// a test swaps in fakes with ScopedFacilities and gets the real ones back
// when it ends.
#pragma once

namespace kestrova::platform {

class Registry;
class Processes;
class WindowSystem;
class ServiceManager;
class ProgramRunner;
class UserInteraction;
class SystemClock;
class ShellLinks;

struct Facilities {
  Registry* registry = nullptr;
  Processes* processes = nullptr;
  WindowSystem* windows = nullptr;
  ServiceManager* services = nullptr;
  ProgramRunner* programs = nullptr;
  UserInteraction* user = nullptr;
  SystemClock* clock = nullptr;
  ShellLinks* shellLinks = nullptr;
};

/// The facilities in force, as a copy taken under a lock, so that either
/// thread may ask while a test swaps them. The real ones work on the
/// current machine of their first use; they are made then, and the real
/// registry sets up a new machine root.
Facilities Os();

/// Replaces the facilities it is given (non-null members) until it goes out
/// of scope.
class ScopedFacilities {
 public:
  explicit ScopedFacilities(const Facilities& replacements);
  ~ScopedFacilities();
  ScopedFacilities(const ScopedFacilities&) = delete;
  ScopedFacilities& operator=(const ScopedFacilities&) = delete;

 private:
  Facilities saved_;
};

}  // namespace kestrova::platform
