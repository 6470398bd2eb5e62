// Test support for the Qt tests of the setup shell: one offscreen
// application for the whole test program, with the fonts of the wizard.
#pragma once

#include <QApplication>

#include "app/fonts.h"
#include "app_test_support.h"
#include "support/test_environment.h"

namespace kestrova::testing_support {

/// The application object every Qt test of the program shares (offscreen).
inline QApplication& TestApplication() {
  static QApplication* application = [] {
    SetEnvironment("QT_QPA_PLATFORM", "offscreen");
    UnsetEnvironment("KESTROVA_ASSUME");
    static int argc = 1;
    static char name[] = "kv_app_tests";
    static char* argv[] = {name, nullptr};
    auto* made = new QApplication(argc, argv);
    app::LoadFonts();
    return made;
  }();
  return *application;
}

}  // namespace kestrova::testing_support
