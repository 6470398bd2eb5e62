# The Windows updater under Wine (windows_updater_test.py): Aktualizator.exe
# " SLEEP_OFF" against the Linux demo data server on a machine the Linux
# kvdata prepared, one copy at a time, and "SLEEP" with its window of class
# "TAktualizatorKV" found and closed as the setup closes it. It needs the
# Linux build's dataserver, kvdata and Aktualizator.exe (KESTROVA_LINUX_BIN_DIR,
# as the end-to-end test of the setup); without it the test is not added.
if(KESTROVA_LINUX_BIN_DIR)
  add_test(NAME WindowsUpdater.RoundsOneCopyAndItsWindowUnderWine
           COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/windows_updater_test.py
                   --linux-bin ${KESTROVA_LINUX_BIN_DIR}
                   --windows-bin ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
                   --work ${CMAKE_BINARY_DIR}/windows-updater)
  set_tests_properties(WindowsUpdater.RoundsOneCopyAndItsWindowUnderWine PROPERTIES
                       LABELS process TIMEOUT 600)
endif()
