// Glue between the layer's own modules (not for the programs).
#pragma once
#include <functional>

#include "platform/config.h"

namespace platform::internal {

// Each module that keeps process state registers how to reset it; tests call
// testing::ResetAll(), which installs a configuration and runs them in
// registration order.
void RegisterReset(std::function<void()> reset);
// Each module that must finish something at exit (terminal, screen dump,
// trace) registers it; Exit() runs them in reverse order of registration.
void RegisterAtExit(std::function<void()> finish);
void RunAtExit();
// Runs every registered reset (testing::ResetAll does this).
void RunResets();

// Replaces the configuration in force (tests).
void SetConfig(const Config& config);

// The configuration in force, for the layer's modules that change it at run
// time (disc changes, the Z: drive added for a host path).
Config& MutableCfg();

// A static object of this type registers its function at start-up.
struct ResetRegistrar {
  explicit ResetRegistrar(std::function<void()> reset) { RegisterReset(std::move(reset)); }
};

}  // namespace platform::internal
