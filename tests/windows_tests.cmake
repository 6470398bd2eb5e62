# The Windows run: the unit tests of the layers above platform/ built as
# Windows programs (32-bit, mingw-w64) and run under Wine, each test program
# through scripts/wine-run.sh in a Wine prefix made for the test run.
#
# What stays Linux-only, and why, is listed here and nowhere else: no test
# source says which host it is on.
#   - the process files (kestrova_process_test_files) and the process
#     folders: they start the product's Linux programs, the demo data server,
#     Xvfb or forked children;
#   - the platform folder except the tests of its host-independent code:
#     the others are about the emulated machine (hive files, the service and
#     window tables, the X display), the Win32 implementations have tests of
#     their own;
#   - the files and test cases below.

# The platform's tests that run on Windows: its host-independent code.
set(kestrova_windows_platform_tests
  platform/main_thread_test.cc
  platform/registry_format_test.cc
  platform/registry_memory_test.cc
  platform/text_encoding_test.cc
  platform/utf8_test.cc)

# Whole files left out of the Windows run.
set(kestrova_windows_left_out_files
  # The Qt wizard and its Qt dialogs: the Win32 view has tests of its own
  # (tests/app/win32/).
  app/folder_picker_test.cc
  app/qt_main_thread_test.cc
  app/qt_user_interaction_test.cc
  app/wizard_test.cc
  # POSIX file descriptors and the file size limit of the process.
  db/quote_builder_test.cc
  db/quote_stream_test.cc
  # The installation steps on the emulated machine (install_machine.h): its
  # hive files, service table and program runner, checked from outside with
  # the reg tool and lnkinfo (Linux programs).
  install/install_steps_test.cc
  install/installed_settings_test.cc
  install/uninstall_test.cc
  # The demo data server run as a child (a helper, not a test file).
  net/dataserver_process.cc)

# Test cases left out of the files that do run (gtest patterns).
set(kestrova_windows_left_out_cases
  # The file read back with Debian's sqlite3 and sqlcipher shells (Linux
  # programs): that a file of the Windows build opens there is checked by
  # the libraries' own smoke run.
  SettingsDatabaseTest.PrzygotujBazeCreatesAPlainFileWithTheSchema
  SettingsDatabaseTest.PrzygotujBazeOnAnEncryptedFileShowsTheErrorAndSkipsTheSchema
  SettingsDatabaseTest.OtworzUstawieniaCreatesAMissingFile
  SettingsDatabaseTest.OtworzUstawieniaFailsSilentlyOnAFileOfAnotherKey
  SettingsDatabaseTest.PolishTextCrossesBetweenTheTwoConnectionsByteForByte
  SettingsDatabaseTest.TheWizardsConnectionOpensAtTheCommonDataFolder
  */EncryptionPolicyTest.TheFileEndsAsTheRegistryAsks/*
  */KeyChangeTest.TheFileEndsInTheNewStateWithItsRows/*
  StatementsTest.TextGoesInAsWindows1250Bytes
  # Also a full disk made with the file size limit of the process.
  ConnectionTest.AKeyChangeThatCannotBeDoneLeavesTheFileAsItWas
  # A full disk made with the file size limit of the process.
  FileUtilsTest.KopiujPlikRaisesWhenTheDiskTakesFewerBytesThanWereRead
  # The emulated machine's own store of DOS attributes (an extended
  # attribute of the host file), which Windows has no need of.
  FileUtilsTest.UstawAtrybutArchiwumResetsOneLevelAndSkipsPlainFolders
  # The archives made with the host's zip and python3 (Linux programs).
  */QuoteArchiveMakersTest.EntriesComeBackInOrderAndWhole/*
  QuoteArchiveTest.DamagedEntriesFailInsteadOfGivingWrongBytes
  ArchiveMergeTest.BuildsTheGroupsDataDbWithItsLogLines
  ArchiveMergeTest.AFailedBuildLeavesTheOldDataDbAsItWas
  ArchiveMergeTest.TheRebuildReplacesTheGroupsDataOnlyOnSuccess
  ArchiveMergeTest.AnArchiveWithoutEntriesKeepsTheGroupsInstruments
  ArchiveMergeTest.ABuildWaitsWhileAnotherProgramBuildsTheGroup
  ArchiveMergeTest.ReadsBackTheIndexOfTheFileOnDisk
  # A symbolic link planted where the product writes: mingw's
  # std::filesystem makes none (and Windows lets only administrators).
  ArchiveMergeTest.ReadingTheIndexNeverChangesAFile
  FileUtilsTest.UsunKatalogRemovesLinksButNeverWhatTheyPointTo
  # An unreadable source made of a link to Linux's /proc/self/mem.
  FileUtilsTest.KopiujPlikRaisesInputOutputErrors
  # The temporary folder's exact spelling "C:\Users\...": Wine's profiles
  # are in "C:\users\" (Windows ignores the case, the check does not).
  FileUtilsTest.KatalogTymczasowyIsAnExistingFolderEndingWithASeparator
  ConnectionTest.AKeyChangeWritesOnlyANewFileOfItsOwn
  SetAsideGroupsTest.APlantedSetAsideFolderMovesNothing
  SettingsDatabaseTest.ALinkInThePlaceOfSettingsOrItsJournalIsNeverWrittenThrough)

# The Wine prefix of a test run, in the build folder; made by its first
# test (WineSession.Start) and removed by its last (WineSession.Stop).
set(kestrova_wine_prefix ${CMAKE_BINARY_DIR}/wine-prefix)
set(CMAKE_CROSSCOMPILING_EMULATOR
    bash ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh --prefix ${kestrova_wine_prefix})
add_test(NAME WineSession.Start COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --start)
add_test(NAME WineSession.Stop COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --stop)
set_tests_properties(WineSession.Start PROPERTIES FIXTURES_SETUP wine_prefix LABELS unit
                     TIMEOUT 300)
set_tests_properties(WineSession.Stop PROPERTIES FIXTURES_CLEANUP wine_prefix LABELS unit
                     TIMEOUT 120)

# The sources of FOLDER's Windows test program, from SOURCES.
function(kestrova_windows_sources out folder)
  set(kept "")
  foreach(file ${ARGN})
    if(folder STREQUAL "platform")
      if(file IN_LIST kestrova_windows_platform_tests)
        list(APPEND kept ${file})
      endif()
    elseif(NOT file IN_LIST kestrova_process_test_files
           AND NOT file IN_LIST kestrova_windows_left_out_files)
      list(APPEND kept ${file})
    endif()
  endforeach()
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()

# The Windows tests of TARGET: every test of its files but the cases left
# out, one CTest entry per test, in the run's Wine prefix; further
# arguments are more test properties.
function(kestrova_windows_tests target)
  set(filter "*")
  if(kestrova_windows_left_out_cases)
    list(JOIN kestrova_windows_left_out_cases ":" left_out)
    set(filter "*-${left_out}")
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST
                       TEST_FILTER "${filter}"
                       PROPERTIES TIMEOUT 300 LABELS unit FIXTURES_REQUIRED wine_prefix ${ARGN})
endfunction()

# The Win32 implementations' own tests (tests/platform/win32/): one test
# program a source, with the helper programs they start built beside them
# in bin/ (facilities_tests.cmake lists both), and the file-level pieces'
# program with its resources (files_tests.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/platform/win32/facilities_tests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/platform/win32/files_tests.cmake)
list(APPEND kestrova_platform_win32_tests ${kestrova_platform_win32_file_tests})

function(kestrova_windows_platform_tests)
  set(helpers "")
  foreach(helper ${kestrova_platform_win32_test_helpers})
    string(REPLACE ":" ";" parts ${helper})
    list(GET parts 0 name)
    list(GET parts 1 source)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE kv_platform)
    target_link_options(${name} PRIVATE -municode)
    list(APPEND helpers ${name})
  endforeach()
  foreach(source ${kestrova_platform_win32_tests})
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE kv_platform kv_test_support GTest::gtest
                          GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    if(helpers)
      add_dependencies(${name} ${helpers})
    endif()
    # They work on the prefix's own machine (its registry, services,
    # processes, the shell): one at a time.
    kestrova_windows_tests(${name} RESOURCE_LOCK wine_machine)
  endforeach()
  # The resources the file tests find in their own executable.
  foreach(source ${kestrova_platform_win32_file_tests})
    get_filename_component(name ${source} NAME_WE)
    target_sources(${name} PRIVATE ${kestrova_platform_win32_file_test_resources})
  endforeach()
endfunction()
