# The installed package: find_package(Quillora) gives the target Quillora::Quillora.
include(CMakePackageConfigHelpers)

# The public headers are those that <quillora/quillora.h> reaches, so there is no second list to keep in step.
set(pending quillora/quillora.h)
set(public_headers "")
while(pending)
  list(POP_FRONT pending header)
  if(NOT header IN_LIST public_headers)
    list(APPEND public_headers ${header})
    file(STRINGS ${PROJECT_SOURCE_DIR}/${header} includes REGEX "^#include <quillora/")
    list(TRANSFORM includes REPLACE "^#include <([^>]+)>.*" "\\1")
    list(APPEND pending ${includes})
  endif()
endwhile()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${public_headers})
target_sources(quillora INTERFACE FILE_SET HEADERS BASE_DIRS ${PROJECT_SOURCE_DIR} FILES ${public_headers})

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Quillora)
install(TARGETS quillora EXPORT Quillora LIBRARY FILE_SET HEADERS)
install(EXPORT Quillora NAMESPACE Quillora:: FILE QuilloraConfig.cmake DESTINATION ${package_dir})
write_basic_package_version_file(QuilloraConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/QuilloraConfigVersion.cmake DESTINATION ${package_dir})

# The programs that make a scan and tell what a file holds, so that neither needs a build tree. They find the library
# beside them wherever the package is installed.
set(installed_programs quillora-import quillora-inspect)
file(RELATIVE_PATH library_from_programs /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
set_target_properties(${installed_programs} PROPERTIES INSTALL_RPATH "\$ORIGIN/${library_from_programs}")
install(TARGETS ${installed_programs} RUNTIME)
