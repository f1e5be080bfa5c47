# Campaign levels: every levels/campaign<n>.txt is compiled with the level
# tool into the game folder as Levels/campaign<n>.qlv, and the campaign's slot
# index Levels/campaign.dat is written next to them, so the slot browser lists
# their titles on the first run. Included from assets/CMakeLists.txt, which
# defines GAME_DIR.
if(NOT DEFINED GAME_DIR)
  set(GAME_DIR ${CMAKE_BINARY_DIR}/game)
endif()
set(CAMPAIGN_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/levels)
set(CAMPAIGN_TILESET ${CMAKE_CURRENT_LIST_DIR}/tileset.xml)
set(CAMPAIGN_OUT ${GAME_DIR}/Levels)
file(MAKE_DIRECTORY ${CAMPAIGN_OUT})

file(GLOB CAMPAIGN_SOURCES CONFIGURE_DEPENDS ${CAMPAIGN_SOURCE_DIR}/campaign*.txt)
list(FILTER CAMPAIGN_SOURCES EXCLUDE REGEX "\\.solution\\.txt$")

set(CAMPAIGN_FILES "")
if(TARGET tool_qlv)
  foreach(src ${CAMPAIGN_SOURCES})
    get_filename_component(stem ${src} NAME_WE)
    set(out ${CAMPAIGN_OUT}/${stem}.qlv)
    add_custom_command(
      OUTPUT ${out}
      COMMAND tool_qlv --tileset ${CAMPAIGN_TILESET} compile ${src} ${out}
      DEPENDS tool_qlv ${src} ${CAMPAIGN_TILESET}
      COMMENT "Compiling level ${stem}"
      VERBATIM)
    list(APPEND CAMPAIGN_FILES ${out})
  endforeach()
endif()

if(TARGET tool_campaignindex AND CAMPAIGN_FILES)
  set(index ${CAMPAIGN_OUT}/campaign.dat)
  add_custom_command(
    OUTPUT ${index}
    COMMAND tool_campaignindex --tileset ${CAMPAIGN_TILESET} ${GAME_DIR}
    DEPENDS tool_campaignindex ${CAMPAIGN_FILES} ${CAMPAIGN_TILESET}
    COMMENT "Writing the campaign index"
    VERBATIM)
  list(APPEND CAMPAIGN_FILES ${index})
endif()

add_custom_target(campaign_levels ALL DEPENDS ${CAMPAIGN_FILES})
