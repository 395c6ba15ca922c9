# What the library is built on. None of it shows in an installed header; scripts/packages.txt names the packages.
find_package(Eigen3 3.4 REQUIRED NO_MODULE)
find_package(nanoflann REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(XercesC REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(Proj REQUIRED IMPORTED_TARGET proj>=9.1)
pkg_check_modules(Uuid REQUIRED IMPORTED_TARGET uuid)
pkg_check_modules(XxHash REQUIRED IMPORTED_TARGET libxxhash)
pkg_check_modules(Zip REQUIRED IMPORTED_TARGET libzip)

add_library(quillora_dependencies INTERFACE)
target_link_libraries(quillora_dependencies INTERFACE
  Eigen3::Eigen
  nanoflann::nanoflann
  PkgConfig::Proj
  PkgConfig::Uuid
  PkgConfig::XxHash
  PkgConfig::Zip
  Threads::Threads
  XercesC::XercesC
  ZLIB::ZLIB)
