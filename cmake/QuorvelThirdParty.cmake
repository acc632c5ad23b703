# Every library from outside Qt is found here, once, as an imported target:
#   ThirdParty::FFmpeg     libavformat, libavcodec, libavutil, libswscale
#   ThirdParty::Yuv        libyuv (scaling, conversion, premultiplication)
#   ThirdParty::Vpx        libvpx (VP9 decoding)
#   ThirdParty::Heif       libheif (HEIC/HEIF pictures)
#   ThirdParty::ICU        ICU i18n and uc (date patterns, time zones)
#   ThirdParty::Fontconfig fontconfig (the font alias file)
#   ThirdParty::PipeWire   libpipewire-0.3 and its SPA headers (the camera for PipeWire programs)
#   ZLIB::ZLIB             zlib (from CMake's own module)
# libx265 is reached through libavcodec's encoder, not linked directly.
find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)

pkg_check_modules(QUORVEL_FFMPEG REQUIRED IMPORTED_TARGET GLOBAL libavformat libavcodec libavutil libswscale)
pkg_check_modules(QUORVEL_VPX REQUIRED IMPORTED_TARGET GLOBAL vpx)
pkg_check_modules(QUORVEL_HEIF REQUIRED IMPORTED_TARGET GLOBAL libheif)
pkg_check_modules(QUORVEL_ICU REQUIRED IMPORTED_TARGET GLOBAL icu-i18n icu-uc)
pkg_check_modules(QUORVEL_FONTCONFIG REQUIRED IMPORTED_TARGET GLOBAL fontconfig)
pkg_check_modules(QUORVEL_PIPEWIRE REQUIRED IMPORTED_TARGET GLOBAL libpipewire-0.3)

# Debian's libyuv ships no pkg-config file.
find_library(QUORVEL_YUV_LIBRARY yuv REQUIRED)
find_path(QUORVEL_YUV_INCLUDE libyuv.h REQUIRED)
add_library(quorvel_thirdparty_yuv INTERFACE)
target_link_libraries(quorvel_thirdparty_yuv INTERFACE ${QUORVEL_YUV_LIBRARY})
target_include_directories(quorvel_thirdparty_yuv SYSTEM INTERFACE ${QUORVEL_YUV_INCLUDE})

add_library(ThirdParty::FFmpeg ALIAS PkgConfig::QUORVEL_FFMPEG)
add_library(ThirdParty::Vpx ALIAS PkgConfig::QUORVEL_VPX)
add_library(ThirdParty::Heif ALIAS PkgConfig::QUORVEL_HEIF)
add_library(ThirdParty::ICU ALIAS PkgConfig::QUORVEL_ICU)
add_library(ThirdParty::Fontconfig ALIAS PkgConfig::QUORVEL_FONTCONFIG)
add_library(ThirdParty::PipeWire ALIAS PkgConfig::QUORVEL_PIPEWIRE)
add_library(ThirdParty::Yuv ALIAS quorvel_thirdparty_yuv)

# quorvel_add_library(<target> <Alias> [STATIC|INTERFACE] sources...)
# A library of ours: target quorvel_<folder>, alias Quorvel::<Name>, with
# includes from the repository root ("Quorvel/model/Template.h").
function(quorvel_add_library target alias)
  add_library(${target} ${ARGN})
  add_library(Quorvel::${alias} ALIAS ${target})
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${QUORVEL_SOURCE_ROOT})
  else()
    target_include_directories(${target} PUBLIC ${QUORVEL_SOURCE_ROOT})
  endif()
endfunction()
