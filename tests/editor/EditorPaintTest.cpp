// Painting with the pointer: cells under the pointer, erasing, the star
// limit, unique tiles, the camera controls and the toolbox.
#include <cmath>

#include "EditorFixture.h"

// A new level is a wall border with nothing inside, and it is what currentLevel() and currentMap()
// report.
TEST_F(EditorTest, NewLevelIsABorderOfWallsWithNothingInside)
{
    // Counts wall cells (id 2, the brush that tile row 1 selects further down) over the whole 50 x
    // 50 grid.
    int walls = 0;
    for (int c = 0; c < 50; ++c)
        for (int r = 0; r < 50; ++r) walls += map()->getCell(c, r) == 2;
    // The border is 21 columns by 11 rows: 21 walls each in the top and bottom rows plus 9 on each
    // side between them make 60, with (20, 10) its far corner and (21, 0) just outside it.
    EXPECT_EQ(walls, 2 * 21 + 2 * 9);
    EXPECT_EQ(map()->getCell(20, 10), 2);
    EXPECT_EQ(map()->getCell(10, 5), 0);
    EXPECT_EQ(map()->getCell(21, 0), 0);
    EXPECT_EQ(editor->level->title, "Untitled");
    // The new level is also what the global accessors report as current, so code that reads
    // currentLevel() or currentMap() edits this same map.
    EXPECT_EQ(currentLevel(), editor->level);
    EXPECT_EQ(currentMap(), editor->level->map);
}

TEST_F(EditorTest, PointerPaintsAndErasesTheCellUnderIt)
{
    editor->selectTileRow(2);  // rubber, tile index 3
    // Marking the level beaten first lets the check below show that a stroke clears the flag.
    editor->level->beaten = 1;
    // Press on cell (3, 4), then drag to (4, 4): each cell the pointer reports while the press
    // lasts gets the brush, so both cells end up as tile 3.
    editor->onPointerDown(pointerAt(screenX(3), screenY(4)));
    editor->onPointerMove(pointerAt(screenX(4), screenY(4)));
    editor->onPointerUp(pointerAt(screenX(4), screenY(4)));
    EXPECT_EQ(map()->getCell(3, 4), 3);
    EXPECT_EQ(map()->getCell(4, 4), 3);
    EXPECT_EQ(editor->level->beaten, 0) << "an edit needs a new play-test";

    // After the press ends, moving does not paint.
    editor->onPointerMove(pointerAt(screenX(6), screenY(4)));
    EXPECT_EQ(map()->getCell(6, 4), 0);

    // The erase tool writes 0 only into the cell it touches; the neighbouring (4, 4) keeps its
    // tile.
    editor->setTool(kToolErase);
    editor->onPointerDown(pointerAt(screenX(3), screenY(4)));
    editor->onPointerUp(pointerAt(screenX(3), screenY(4)));
    EXPECT_EQ(map()->getCell(3, 4), 0);
    EXPECT_EQ(map()->getCell(4, 4), 3);
}

TEST_F(EditorTest, PaintingFollowsTheCamera)
{
    // Camera moved by 2 cells to the right and 1 down (translation is the
    // negated world position of the screen centre), zoom 2.
    editor->view.camera.translation[0] = -128;
    editor->view.camera.translation[1] = -64;
    editor->view.camera.scale[0] = editor->view.camera.scale[1] = 2;
    editor->selectTileRow(1);
    // Screen centre + 2 x (half a cell) = world (160, 96): cell (2, 1).
    editor->onPointerDown(pointerAt(400 + 64, 240 + 64));
    editor->onPointerUp(pointerAt(400 + 64, 240 + 64));
    // Worked from the screen: (464 - 400) / 2 + 128 = 160 and (304 - 240) / 2 + 64 = 96, and
    // truncating each by the 64-pixel cell gives column 2 and row 1, where the row 1 brush puts id
    // 2.
    EXPECT_EQ(map()->getCell(2, 1), 2);
}

TEST_F(EditorTest, PointerOffTheMapPaintsNothing)
{
    // Brush 3 again; the stroke starts just left of the map and then moves further out.
    editor->selectTileRow(2);
    // Less than a cell left of the map truncates into column 0; further out is outside.
    editor->onPointerDown(pointerAt(400 - 20, screenY(5)));
    editor->onPointerMove(pointerAt(400 - 100, screenY(6)));
    editor->onPointerUp(pointerAt(400 - 100, screenY(6)));
    // The press landed in column 0 and overwrote the border wall there.
    EXPECT_EQ(map()->getCell(0, 5), 3);
    EXPECT_EQ(map()->getCell(0, 6), 2) << "the border wall stays";
    // A negative column is dropped, not wrapped round to the last column 49.
    EXPECT_EQ(map()->getCell(49, 6), 0);
}

TEST_F(EditorTest, AtMostThirtyStars)
{
    // Tile row kStarIndex - 1 selects the star brush kStarIndex.
    editor->selectTileRow(kStarIndex - 1);
    // For i = 0..14 the stars fill row 1 and for i = 15..29 they fill row 2; i = 30 lands on (1,
    // 3), the one star past the limit.
    for (int i = 0; i < 31; ++i) editor->paintCell(1 + i % 15, 1 + i / 15);
    EXPECT_EQ(editor->level->starCount, 30);
    EXPECT_EQ(map()->countTileId(kStarId), 30);
    EXPECT_EQ(map()->getCell(1, 3), 0) << "the 31st star is not painted";

    // Painting a star over a star keeps the count.
    EXPECT_TRUE(editor->paintCell(1, 1));
    EXPECT_EQ(editor->level->starCount, 30);

    // Erasing one lets one more be painted.
    editor->setTool(kToolErase);
    editor->paintCell(1, 1);
    EXPECT_EQ(editor->level->starCount, 29);
    editor->setTool(kToolPaint);
    EXPECT_TRUE(editor->paintCell(1, 3));
    EXPECT_EQ(editor->level->starCount, 30);

    // A wall over a star counts it out.
    editor->selectTileRow(1);
    // (2, 1) holds a star from row 1 of the loop above.
    editor->paintCell(2, 1);
    EXPECT_EQ(editor->level->starCount, 29);
    EXPECT_EQ(map()->countTileId(kStarId), 29);

    // The label is refreshed by update() and reads count/limit.
    editor->update();
    EXPECT_STREQ(editor->lblStarCount->caption(), "29/30");
}

TEST_F(EditorTest, UniqueTilesStandOnceAndSwitchToScrolling)
{
    // The start tile and this portal may each stand on the map only once.
    for (int index : {kStartIndex, kPortal2bIndex}) {
        SCOPED_TRACE(index);
        editor->selectTileRow(index - 1);
        // Dragging from (3, 3) to (6, 3) places the tile only where the press began.
        editor->onPointerDown(pointerAt(screenX(3), screenY(3)));
        editor->onPointerMove(pointerAt(screenX(6), screenY(3)));
        editor->onPointerUp(pointerAt(screenX(6), screenY(3)));
        EXPECT_EQ(map()->getCell(3, 3), index);
        EXPECT_EQ(map()->getCell(6, 3), 0) << "a unique tile is not dragged along";
        // Placing the tile switches the tool to scroll, and the scroll radio shows it, so a second
        // press cannot place a copy.
        EXPECT_EQ(editor->tool, kToolScroll);
        EXPECT_TRUE(editor->rScroll->checked);

        // In scroll mode a press does not paint.
        editor->onPointerDown(pointerAt(screenX(5), screenY(5)));
        editor->onPointerUp(pointerAt(screenX(5), screenY(5)));
        EXPECT_EQ(map()->getCell(5, 5), 0);

        // Painting it again elsewhere moves it.
        editor->setTool(kToolPaint);
        editor->onPointerDown(pointerAt(screenX(8), screenY(8)));
        editor->onPointerUp(pointerAt(screenX(8), screenY(8)));
        EXPECT_EQ(map()->getCell(8, 8), index);
        EXPECT_EQ(map()->getCell(3, 3), 0);
        // Clearing (8, 8) empties again the cells that the next index checks.
        map()->setCell(8, 8, 0);
    }
}

TEST_F(EditorTest, ToolRadiosAndKeysChooseTheBrush)
{
    // Row 5 selects brush 6: a row's brush is its index plus one.
    editor->selectTileRow(5);
    EXPECT_EQ(editor->brush, 6);
    // Keys 1, 2 and 3 pick paint, erase and scroll; erase sets the brush to 0, and paint restores
    // the selected row's brush.
    editor->onKeyDown(SDLK_2);
    EXPECT_EQ(editor->tool, kToolErase);
    EXPECT_EQ(editor->brush, 0);
    EXPECT_TRUE(editor->rErase->checked);
    editor->onKeyDown(SDLK_3);
    EXPECT_EQ(editor->tool, kToolScroll);
    editor->onKeyDown(SDLK_1);
    EXPECT_EQ(editor->tool, kToolPaint);
    EXPECT_EQ(editor->brush, 6) << "paint takes the selected row again";
    EXPECT_FALSE(editor->rErase->checked);
}

TEST_F(EditorTest, TileListShowsEveryTileByItsTagText)
{
    // The list holds one row per tile, labelled by the tile's tag text.
    GTileList *list = editor->tileList;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->itemCount(), kFullTileCount);
    EXPECT_STREQ(list->item(1), "Wall");
    EXPECT_STREQ(list->item(kStarIndex - 1), "Star");
    // Activating the star's row while the erase tool is on both selects the star brush and
    // switches back to painting.
    GuiEvent event = {list, list->id, kGuiActivated, kStarIndex - 1, false};
    editor->setTool(kToolErase);
    editor->onGuiEvent(event);
    EXPECT_EQ(editor->brush, kStarIndex);
    EXPECT_EQ(editor->tool, kToolPaint);
}

TEST_F(EditorTest, KeysPanUntilTheMapEdge)
{
    // At the start the camera sits at the top edge: holding up for 300 frames leaves
    // translation[1] at 0.
    setKey(SDLK_UP, true);
    steps(300);
    setKey(SDLK_UP, false);
    EXPECT_FLOAT_EQ(editor->view.camera.translation[1], 0.0f);

    setKey(SDLK_DOWN, true);
    // Two frames of down move the camera by 30, and holding the key on stops at kEditorPanLimit
    // rather than running off the map.
    steps(2);
    EXPECT_FLOAT_EQ(editor->view.camera.translation[1], -30.0f);
    steps(300);
    setKey(SDLK_DOWN, false);
    EXPECT_FLOAT_EQ(editor->view.camera.translation[1], kEditorPanLimit);

    // The horizontal pan is clamped at the same limit.
    setKey(SDLK_RIGHT, true);
    steps(300);
    setKey(SDLK_RIGHT, false);
    EXPECT_FLOAT_EQ(editor->view.camera.translation[0], kEditorPanLimit);
}

TEST_F(EditorTest, ZoomStaysInsideItsRangeWhicheverControlIsUsed)
{
    // Holding a zoom button for 200 frames steps the scale until it can go no further; it may stop
    // short of the limit by less than 0.03, but never passes it.
    editor->btnZoomIn->pressed = true;
    steps(200);
    EXPECT_LE(editor->view.camera.scale[0], kEditorMaxZoom);
    EXPECT_GT(editor->view.camera.scale[0], kEditorMaxZoom - 0.03f);
    editor->btnZoomIn->pressed = false;

    editor->btnZoomOut->pressed = true;
    steps(200);
    EXPECT_GE(editor->view.camera.scale[0], kEditorMinZoom);
    EXPECT_LT(editor->view.camera.scale[0], kEditorMinZoom + 0.03f);
    editor->btnZoomOut->pressed = false;

    // Forty wheel notches in one frame are far more than the range needs, and the scale still
    // clamps; the wheel ends exactly on each limit, unlike the held buttons above.
    for (int i = 0; i < 40; ++i) editor->onPointerDown(pointerAt(400, 240, kPointerWheelUp));  // wheel
    steps(1);
    EXPECT_FLOAT_EQ(editor->view.camera.scale[1], kEditorMaxZoom);
    for (int i = 0; i < 40; ++i) {
        editor->onPointerDown(pointerAt(400, 240, kPointerWheelDown));
        steps(1);
    }
    EXPECT_FLOAT_EQ(editor->view.camera.scale[1], kEditorMinZoom);
}

TEST_F(EditorTest, AZoomClickIsOneStepHoldingRepeatsAndTheWholeMapFits)
{
    // At 64 pixels per cell the 50-cell map is 3200 pixels long, so at the smallest zoom it must
    // fit the 480-pixel screen height.
    EXPECT_LE(50 * 64 * kEditorMinZoom, 480.0f) << "the whole map fits the screen at the smallest zoom";
    const float start = editor->view.camera.scale[1];
    editor->btnZoomIn->pressed = true;  // a short click: pressed for two frames
    steps(2);
    editor->btnZoomIn->pressed = false;
    steps(5);
    // A short press gives exactly one step, however many frames pass after the release: start ×
    // step.
    EXPECT_FLOAT_EQ(editor->view.camera.scale[1], start * kEditorZoomStep);
    editor->btnZoomOut->pressed = true;  // held: the first step, then repeats after the delay
    // Starting from start × step, holding zoom-out for the delay plus three repeat periods makes
    // four steps, the first plus three repeats, and ends at start / step³.
    steps(kEditorZoomDelay + 3 * kEditorZoomRepeat);
    editor->btnZoomOut->pressed = false;
    EXPECT_NEAR(editor->view.camera.scale[1], start / std::pow(kEditorZoomStep, 3), 1e-4f);
    // The keys + and - step the same way.
    const float before = editor->view.camera.scale[1];
    editor->onKeyDown(SDLK_PLUS);
    EXPECT_FLOAT_EQ(editor->view.camera.scale[1], before * kEditorZoomStep);
    // Both minus keys step out, so before × step / step / step = before / step.
    editor->onKeyDown(SDLK_MINUS);
    editor->onKeyDown(SDLK_KP_MINUS);
    EXPECT_NEAR(editor->view.camera.scale[1], before / kEditorZoomStep, 1e-4f);
}

TEST_F(EditorTest, ScrollDragMovesTheCameraAtACappedSpeed)
{
    // Starting far from every pan limit keeps the clamp out of the numbers.
    editor->view.camera.translation[0] = editor->view.camera.translation[1] = -1000;
    // Right button anywhere starts a drag; the drag vector is capped at 40.
    editor->onPointerDown(pointerAt(300, 300, kPointerRight));
    // The pointer moves (300, 400), a length of 500; capped to 40 that is (24, 32).
    editor->onPointerMove(pointerAt(300 + 300, 300 + 400));
    EXPECT_FLOAT_EQ(editor->dragVelocity[0], 24.0f);
    EXPECT_FLOAT_EQ(editor->dragVelocity[1], 32.0f);
    // One frame lowers the translation by half the drag vector, (12, 16), so the view's world
    // centre moves the way the pointer went.
    steps(1);
    EXPECT_FLOAT_EQ(editor->view.camera.translation[0], -1012.0f);
    EXPECT_FLOAT_EQ(editor->view.camera.translation[1], -1016.0f);
    EXPECT_GT(editor->smoothing, 0.4f);
    editor->onPointerUp(pointerAt(600, 700));
    steps(1);
    EXPECT_FLOAT_EQ(editor->view.camera.translation[0], -1012.0f) << "the drag ends on release";
    // The right-button drag painted nothing under the pointer.
    EXPECT_EQ(map()->getCell(3, 3), 0);

    // The scroll handle (96 x 96, 350 below the toolbox toggle) starts one with button 1.
    const float handleTop = editor->btnShowPaint->screenY() + 350;
    // x = 60 and 40 below the handle's top lie inside the 96 x 96 handle, so this press drags
    // instead of painting.
    editor->onPointerDown(pointerAt(60, handleTop + 40));
    EXPECT_TRUE(editor->dragActive);
    EXPECT_FALSE(editor->painting);
    editor->onPointerUp(pointerAt(60, handleTop + 40));
}

TEST_F(EditorTest, ScrollToolPansTheMapWithThePointer)
{
    editor->view.camera.translation[0] = editor->view.camera.translation[1] = -1000;
    editor->setTool(kToolScroll);
    // With the scroll tool the translation follows the pointer one for one: a move of (30, -20)
    // takes it from -1000 to (-970, -1020).
    editor->onPointerDown(pointerAt(400, 240));
    editor->onPointerMove(pointerAt(430, 220));
    steps(1);
    EXPECT_FLOAT_EQ(editor->view.camera.translation[0], -970.0f);
    EXPECT_FLOAT_EQ(editor->view.camera.translation[1], -1020.0f);
    editor->onPointerUp(pointerAt(430, 220));
}

TEST_F(EditorTest, KeypadShiftsTheMapAndQuicksaveRestoresIt)
{
    editor->selectTileRow(kStarIndex - 1);
    // Row 12 lies below the 21 x 11 border, so the two stars go into empty cells.
    editor->paintCell(0, 12);
    editor->paintCell(1, 12);
    // The quicksave holds the map as it is now: the border plus these two stars.
    ASSERT_TRUE(editor->quickSave());

    editor->level->beaten = 1;
    editor->onKeyDown(SDLK_KP4);  // shift(1, 0): contents move one column left, wrapping
    // After the shift, column 0's star has wrapped to column 49 and column 1's star has moved to
    // column 0.
    EXPECT_EQ(map()->getCell(49, 12), kStarIndex);
    EXPECT_EQ(map()->getCell(0, 12), kStarIndex);
    EXPECT_EQ(map()->getCell(1, 12), 0);
    EXPECT_EQ(editor->level->beaten, 0);

    // Clearing the map, zeroing the count and setting beaten show that F7 brings back the saved
    // map, sets the star count from it and clears beaten.
    map()->clear();
    editor->level->starCount = 0;
    editor->level->beaten = 1;
    editor->onKeyDown(SDLK_F7);
    EXPECT_EQ(map()->getCell(0, 12), kStarIndex);
    EXPECT_EQ(map()->getCell(1, 12), kStarIndex);
    EXPECT_EQ(map()->getCell(49, 12), 0);
    EXPECT_EQ(map()->getCell(20, 10), 2);
    EXPECT_EQ(editor->level->starCount, 2);
    EXPECT_EQ(editor->level->beaten, 0) << "another map needs its own play-test";
}

TEST_F(EditorTest, PauseMenuTakesTheToolboxAway)
{
    // A stroke first, so the toolbox's resting places are known.
    editor->onPointerDown(pointerAt(screenX(5), screenY(5)));
    editor->onPointerUp(pointerAt(screenX(5), screenY(5)));
    // Space opens the toolbox, and its toggle then shows the hide label.
    editor->onKeyDown(SDLK_SPACE);
    EXPECT_TRUE(editor->toolboxOpen);
    EXPECT_EQ(editor->btnShowPaint->text, "Hide tiles");

    // Opening the pause menu switches to scroll, closes the toolbox and hides the pause button and
    // the zoom, toggle and paint panels.
    editor->btnPause->activate();
    EXPECT_TRUE(editor->pauseOpen);
    EXPECT_EQ(editor->tool, kToolScroll);
    EXPECT_FALSE(editor->toolboxOpen);
    EXPECT_EQ(editor->btnShowPaint->text, "Show tiles");
    EXPECT_TRUE(editor->pauseMenu->hidden == false && editor->btnPause->hidden && editor->zoomPanel->hidden &&
                editor->togglePanel->hidden && editor->paintBox->hidden);
    EXPECT_FALSE(editor->btnUpload->visible) << "no upload without the network";

    // Presses on the map do nothing while the menu is open, and their
    // release leaves the slid-away toolbox where it went.
    steps(120);
    // The paint tool is chosen again, so the press would paint if the menu let it through.
    editor->setTool(kToolPaint);
    editor->onPointerDown(pointerAt(screenX(3), screenY(3)));
    editor->onPointerUp(pointerAt(screenX(3), screenY(3)));
    EXPECT_EQ(map()->getCell(3, 3), 0);
    for (GenericElement *e : {(GenericElement *)editor->btnPause, (GenericElement *)editor->zoomPanel,
                              (GenericElement *)editor->togglePanel}) {
        EXPECT_FLOAT_EQ(e->x, e->hiddenX) << e->name;
        EXPECT_FLOAT_EQ(e->y, e->hiddenY) << e->name;
    }

    // Back closes the menu and shows the pause button and panels again.
    click(editor->btnBack);
    EXPECT_FALSE(editor->pauseOpen);
    EXPECT_TRUE(editor->pauseMenu->hidden && !editor->btnPause->hidden && !editor->zoomPanel->hidden &&
                !editor->togglePanel->hidden);

    // With the network allowed the upload is offered until the level is uploaded.
    netSetConnectionAllowed(true);
    editor->openPauseMenu();
    EXPECT_TRUE(editor->btnUpload->visible);
    click(editor->btnBack);
    editor->level->uploaded = 1;
    editor->openPauseMenu();
    EXPECT_FALSE(editor->btnUpload->visible);
    netSetConnectionAllowed(false);
}

TEST_F(EditorTest, ToolboxHidesNearThePaintingFinger)
{
    // Hide variant: the pause button disappears while the finger is near it.
    setInt(settings(), "vid", "althide", 1);
    editor->readSettings();
    const float bx = editor->btnPause->screenX(), by = editor->btnPause->screenY();
    editor->selectTileRow(1);
    editor->onPointerDown(pointerAt(300, 300));
    // While painting, the pointer comes within 30 to the left of the pause button: the button
    // hides but the zoom panel stays.
    editor->onPointerMove(pointerAt(bx - 30, by + 20));
    EXPECT_FALSE(editor->btnPause->visible);
    EXPECT_TRUE(editor->zoomPanel->visible);
    editor->onPointerMove(pointerAt(300, 300));
    EXPECT_TRUE(editor->btnPause->visible);
    // Releasing the press near the button shows it again.
    editor->onPointerMove(pointerAt(bx - 30, by + 20));
    editor->onPointerUp(pointerAt(bx - 30, by + 20));
    EXPECT_TRUE(editor->btnPause->visible);

    // Slide variant: the zoom panel (lower right) moves down to stay 100 away.
    setInt(settings(), "vid", "althide", 0);
    editor->readSettings();
    const float zy = editor->zoomPanel->y;
    editor->onPointerDown(pointerAt(300, 300));
    editor->onPointerMove(pointerAt(editor->zoomPanel->screenX() + 50, zy - 20));
    // The panel's y becomes the pointer's y plus kDodgeDistance, and it goes back to zy once the
    // pointer moves away.
    EXPECT_FLOAT_EQ(editor->zoomPanel->y, zy - 20 + kDodgeDistance);
    editor->onPointerMove(pointerAt(300, 200));
    EXPECT_FLOAT_EQ(editor->zoomPanel->y, zy);
    editor->onPointerMove(pointerAt(editor->zoomPanel->screenX() + 50, zy - 20));
    // Releasing the press puts the panel back at zy even though the pointer was last near it.
    editor->onPointerUp(pointerAt(300, 200));
    EXPECT_FLOAT_EQ(editor->zoomPanel->y, zy);
}

TEST_F(EditorTest, DrawingRecordsTheVisibleMapAndItsSpecialTiles)
{
    // The renderer runs headless, and only the frame statistics it records are checked.
    setRendererHeadless(true);
    // Draws one editor frame and returns how many vertices it recorded; the transform depth must
    // be back where it started, so drawState pops what it pushes.
    auto frameVertices = [&] {
        beginFrame();
        const int depth = transformDepth();
        editor->drawState();
        EXPECT_EQ(transformDepth(), depth) << "the map view is popped";
        const int vertices = frameStats().vertices;
        endFrame();
        return vertices;
    };
    const int base = frameVertices();
    EXPECT_GT(base, 0);
    map()->setCell(3, 3, 2);  // a plain tile: one quad
    // A plain tile adds 6 vertices, one quad drawn as two triangles.
    EXPECT_EQ(frameVertices() - base, 6);
    map()->setCell(4, 3, kStarIndex);  // drawn by the editor's callback: one more
    // The star adds 6 vertices more, so the total over the base is 12.
    EXPECT_EQ(frameVertices() - base, 12);
    // Far outside the view nothing more is recorded.
    map()->setCell(45, 45, 2);
    EXPECT_EQ(frameVertices() - base, 12);
}
