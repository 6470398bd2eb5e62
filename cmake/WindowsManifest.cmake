# kestrova_windows_manifest(TARGET LEVEL): gives the Windows program TARGET
# its application manifest, with the execution level LEVEL ("asInvoker" or
# "requireAdministrator"). A program without one runs as a program of
# Windows XP: the system then quietly redirects its writes below Program
# Files and HKEY_LOCAL_MACHINE\Software into a store of the user's own
# (virtualisation), and the other programs and users never see them.
function(kestrova_windows_manifest target level)
  if(NOT level MATCHES "^(asInvoker|requireAdministrator)$")
    message(FATAL_ERROR "kestrova_windows_manifest(${target}): unknown level ${level}")
  endif()
  set(manifest "${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest")
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_manifest.rc")
  file(WRITE "${manifest}.new"
"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>
<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">
  <assemblyIdentity type=\"win32\" name=\"Norvik.Kestrova.${target}\" version=\"${PROJECT_VERSION}.0\" processorArchitecture=\"x86\"/>
  <trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\">
    <security>
      <requestedPrivileges>
        <requestedExecutionLevel level=\"${level}\" uiAccess=\"false\"/>
      </requestedPrivileges>
    </security>
  </trustInfo>
  <compatibility xmlns=\"urn:schemas-microsoft-com:compatibility.v1\">
    <application>
      <supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>
      <supportedOS Id=\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"/>
      <supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>
      <supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>
    </application>
  </compatibility>
</assembly>
")
  file(COPY_FILE "${manifest}.new" "${manifest}" ONLY_IF_DIFFERENT)
  file(REMOVE "${manifest}.new")
  file(WRITE "${script}.new" "1 24 \"${manifest}\"\n")
  file(COPY_FILE "${script}.new" "${script}" ONLY_IF_DIFFERENT)
  file(REMOVE "${script}.new")
  set_source_files_properties("${script}" PROPERTIES OBJECT_DEPENDS "${manifest}")
  target_sources(${target} PRIVATE "${script}")
endfunction()
