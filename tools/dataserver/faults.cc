/*
 * Turns fault descriptions into Fault records and hands them out to matching requests until their
 * counts are used up. ParseFault keeps no state between calls, while FaultPlan guards its list
 * with a mutex in both Add and Take, so threads can share one plan.
 */
#include "tools/dataserver/faults.h"

#include <cstdlib>

namespace kestrova::tools {
namespace {

struct KindName {
  const char* name;
  FaultKind kind;
  bool needsArgument;
};

const KindName kKinds[] = {
    {"digest", FaultKind::WrongDigest, false}, {"digest-short", FaultKind::ShortDigest, false},
    {"noend", FaultKind::NoEnd, false},        {"crlf", FaultKind::CrLfRows, false},
    {"msg", FaultKind::Message, false},        {"empty", FaultKind::EmptyBody, false},
    {"drop", FaultKind::Drop, false},          {"delay", FaultKind::Delay, true},
    {"stall", FaultKind::Stall, true},         {"trickle", FaultKind::Trickle, true},
    {"drip", FaultKind::Drip, true},           {"status", FaultKind::Status, true},
    {"redirect", FaultKind::Redirect, false},  {"garbage", FaultKind::Garbage, false},
    {"huge", FaultKind::Huge, true},           {"huge-chunked", FaultKind::HugeChunked, true},
    {"bomb", FaultKind::Bomb, true},
};

// The whole text must be a number from 0 to 100000000: "12ms" stops at "m" and is refused, and
// *value is then left alone.
bool ToInt(const std::string& text, int* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || v < 0 || v > 100000000) return false;
  *value = static_cast<int>(v);
  return true;
}

}  // namespace

// ERROR must not be null, as each failure writes to it; on success it is left untouched.
std::optional<Fault> ParseFault(const std::string& text, std::string* error) {
  Fault fault;
  fault.text = text;
  size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0) {
    *error = "a fault is PATH=KIND[:ARG][*COUNT]: " + text;
    return std::nullopt;
  }
  fault.path = text.substr(0, eq);
  if (fault.path.rfind("/Mody/PRO/", 0) == 0) fault.path = fault.path.substr(10);
  std::string rest = text.substr(eq + 1);
  // The count is cut off before the argument is read, or ToInt would get "500*3" whole and refuse
  // it. "/Mody/PRO/a.zip=delay:500*3" gives path "a.zip", argument 500 and three requests.
  if (size_t star = rest.find('*'); star != std::string::npos) {
    if (!ToInt(rest.substr(star + 1), &fault.remaining)) {
      *error = "the count of a fault is a number: " + text;
      return std::nullopt;
    }
    rest = rest.substr(0, star);
  }
  std::string kind = rest, argument;
  if (size_t colon = rest.find(':'); colon != std::string::npos) {
    kind = rest.substr(0, colon);
    argument = rest.substr(colon + 1);
  }
  for (const auto& k : kKinds) {
    if (kind != k.name) continue;
    fault.kind = k.kind;
    if (!argument.empty() && !ToInt(argument, &fault.argument)) {
      *error = "the argument of a fault is a number: " + text;
      return std::nullopt;
    }
    if (k.needsArgument && argument.empty()) {
      *error = std::string("the fault ") + k.name + " needs :ARG: " + text;
      return std::nullopt;
    }
    if (fault.kind == FaultKind::Redirect && fault.argument == 0) fault.argument = 302;
    return fault;
  }
  *error = "unknown fault kind \"" + kind + "\"";
  return std::nullopt;
}

void FaultPlan::Add(Fault fault) {
  std::lock_guard lock(mutex_);
  faults_.push_back(std::move(fault));
}

std::optional<Fault> FaultPlan::Take(const std::string& file) {
  std::lock_guard lock(mutex_);
  // The first match in the order of adding wins, so an earlier "*" goes before a later exact path.
  // Used-up faults stay listed but are passed over: "a=drop*2" and then "a=delay:100" drop two
  // requests and delay the third.
  for (auto& f : faults_) {
    if (f.remaining > 0 && (f.path == file || f.path == "*")) {
      --f.remaining;
      return f;
    }
  }
  return std::nullopt;
}

}  // namespace kestrova::tools
