# The macOS application bundle: the host with the application library in
# Contents/Frameworks, found through the run path, signed ad hoc.
set(CMAKE_OSX_ARCHITECTURES x86_64 CACHE STRING "" FORCE)
set(CMAKE_OSX_DEPLOYMENT_TARGET 11.0 CACHE STRING "The lowest macOS that Qt 6.4 supports" FORCE)

set_target_properties(vornick PROPERTIES
  OUTPUT_NAME Vornick
  MACOSX_BUNDLE TRUE
  MACOSX_BUNDLE_INFO_PLIST ${CMAKE_CURRENT_SOURCE_DIR}/host/macos/Info.plist
  INSTALL_RPATH "@executable_path/../Frameworks"
  BUILD_WITH_INSTALL_RPATH TRUE)

# Copy the application library into the bundle's Frameworks folder.
add_custom_command(TARGET vornick POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_BUNDLE_CONTENT_DIR:vornick>/Frameworks
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:vornick_app> $<TARGET_BUNDLE_CONTENT_DIR:vornick>/Frameworks/
  VERBATIM)

# Ad-hoc signature with the sandbox entitlements; only Debug builds may be debugged.
set(VORNICK_ENTITLEMENTS
  $<IF:$<CONFIG:Debug>,${CMAKE_CURRENT_SOURCE_DIR}/host/macos/DebugProfile.entitlements,${CMAKE_CURRENT_SOURCE_DIR}/host/macos/Release.entitlements>)
add_custom_command(TARGET vornick POST_BUILD
  COMMAND codesign --force --deep --sign - --entitlements ${VORNICK_ENTITLEMENTS} $<TARGET_BUNDLE_DIR:vornick>
  VERBATIM)
