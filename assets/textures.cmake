# Textures: tool_artgen paints every texture of the game into the data-1
# staging folder; tool_preview then draws a contact sheet of them (decoded
# with the game's own PVR decoder) and the font into build/assets-preview.png.
# Included from assets/CMakeLists.txt, which sets STAGE_DATA1 and DATA1_FILES.

set(TEXTURE_PVRS autumn-leaf-32 back32-512 back32 ball-64-all clock-64 gui-skin-256
                 logo-1-256 logo-2-256 phantom-128 star sun-flare swirl-128
                 tavmere-splash-256 tiletest1
                 steer-left-128 steer-right-128 vote-up-64 vote-down-64)
set(TEXTURE_FILES "")
foreach(tex ${TEXTURE_PVRS})
  list(APPEND TEXTURE_FILES ${STAGE_DATA1}/media/pvr/${tex}.pvr)
endforeach()
list(APPEND TEXTURE_FILES ${STAGE_DATA1}/media/gui-skin-256.png ${STAGE_DATA1}/media/cursor128.png)

if(TARGET tool_artgen)
  file(MAKE_DIRECTORY ${STAGE_DATA1}/media/pvr)
  add_custom_command(
    OUTPUT ${TEXTURE_FILES}
    COMMAND tool_artgen ${STAGE_DATA1}
    DEPENDS tool_artgen
    COMMENT "Painting the textures"
    VERBATIM)
  list(APPEND DATA1_FILES ${TEXTURE_FILES})

  if(TARGET tool_preview)
    set(preview_inputs ${TEXTURE_FILES})
    if(TARGET tool_fontgen)
      list(APPEND preview_inputs ${STAGE_DATA1}/media/UbuntuCondensed.png ${STAGE_DATA1}/media/UbuntuCondensed.ini)
    endif()
    add_custom_command(
      OUTPUT ${CMAKE_BINARY_DIR}/assets-preview.png
      COMMAND tool_preview ${STAGE_DATA1} ${CMAKE_BINARY_DIR}/assets-preview.png
      DEPENDS tool_preview ${preview_inputs}
      COMMENT "Drawing the texture contact sheet"
      VERBATIM)
    add_custom_target(assets_preview ALL DEPENDS ${CMAKE_BINARY_DIR}/assets-preview.png)
  endif()
endif()
