# fontgen rasterises the game font with FreeType.
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
target_link_libraries(tool_${name} PRIVATE PkgConfig::FREETYPE)
