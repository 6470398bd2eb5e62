# The Windows setup end to end under Wine (tests/app/windows_end_to_end_test.py):
# Instalator.exe /Repair and UNINSTALL in a Wine prefix of its own against
# the Linux demo data server, the machine read back through Wine's own tools
# and machine_probe.exe, the quote files compared with a Linux run of the
# setup against the same server. It needs the Linux build's dataserver,
# kvdata, reg, Instalator, Kestro.exe and Aktualizator.exe (the Linux run's
# own programs): KESTROVA_LINUX_BIN_DIR names their folder
# (scripts/test-windows.sh passes build/bin); without it the test is not added.
set(KESTROVA_LINUX_BIN_DIR "" CACHE PATH
    "The Linux build's bin folder (dataserver, kvdata, reg, Instalator, Kestro.exe, Aktualizator.exe) for the Windows end-to-end tests")

add_executable(machine_probe ${CMAKE_CURRENT_LIST_DIR}/machine_probe.cc)
target_link_libraries(machine_probe PRIVATE ole32 uuid advapi32)
target_link_options(machine_probe PRIVATE -municode)

if(KESTROVA_LINUX_BIN_DIR)
  add_test(NAME WindowsEndToEnd.RepairUnderWineThenUninstall
           COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/../windows_end_to_end_test.py
                   --linux-bin ${KESTROVA_LINUX_BIN_DIR}
                   --windows-bin ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
                   --work ${CMAKE_BINARY_DIR}/windows-end-to-end
                   --service-program ${KESTROVA_PAYLOAD_DIR}/AktKVSRV.exe)
  set_tests_properties(WindowsEndToEnd.RepairUnderWineThenUninstall PROPERTIES
                       LABELS process TIMEOUT 900)
else()
  message(STATUS "The Windows end-to-end test needs KESTROVA_LINUX_BIN_DIR (the Linux build's bin)")
endif()
