# sfxgen encodes the synthesised sounds as Ogg Vorbis and decodes them
# again to check their peak level.
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbisfile vorbis ogg)
target_link_libraries(tool_${name} PRIVATE PkgConfig::VORBISENC)
