/*
 * Checks the lookups an edit project answers: scenes by id and by name, values of objects and
 * scenes, and the font and figure lists. Scene lookups depend on the project given to that one
 * instance with setProject, while the lists come from readers installed through the test host and
 * reach instances made earlier too. A failed search by id leaves the caller's string alone,
 * whereas the list calls replace stale contents with nothing. The installed readers outlive a
 * test, so it has to put the previous ones back.
 */
#include "edit/ProjectQueries.h"

#include <gtest/gtest.h>

#include "edit/Object.h"
#include "edit/Project.h"
#include "edit/Scene.h"
#include "support/TestEditHost.h"

namespace {

// The open project's scenes as the effect items look them up: by id for the
// name, by name (first in display order, then id) for the id.
TEST(ProjectQueries, ScenesAreFoundInTheAttachedProject) {
    Edit::Project project;
    struct Scene {
        int32_t id;
        const wchar_t* name;
        int32_t order;
    } scenes[] = {{0, L"Root", 0}, {2, L"Twin", 5}, {3, L"Twin", 1}, {4, L"Solo", 2}, {6, L"Tie", 3}, {5, L"Tie", 3}};
    for (const auto& s : scenes) {
        auto scene = project.getOrCreateScene(s.id);
        scene->name = s.name;
        scene->displayOrder = s.order;
    }

    Edit::ProjectQueries queries;
    std::wstring name = L"kept";
    EXPECT_FALSE(queries.findSceneName(0, name));  // no project attached
    EXPECT_EQ(name, L"kept");
    // The answer for no scene is -1, because 0 is the id of a real scene.
    EXPECT_EQ(queries.findSceneId(L"Root"), -1);

    queries.setProject(&project);
    const struct {
        int32_t id;
        const wchar_t* name;  // none: no scene
    } byId[] = {{0, L"Root"}, {2, L"Twin"}, {4, L"Solo"}, {1, nullptr}, {-1, nullptr}};
    for (const auto& c : byId) {
        SCOPED_TRACE(c.id);
        // Reset for each row: a miss must leave the string untouched, so a name found by the row
        // before would fail the check.
        name = L"kept";
        EXPECT_EQ(queries.findSceneName(c.id, name), c.name != nullptr);
        EXPECT_EQ(name, c.name ? c.name : L"kept");
    }
    // Twin is 3, as display order 1 comes before 5; the Tie scenes share order 3, so the lower id
    // 5 wins although 6 is created first. Case counts, so "twin" finds nothing.
    const struct {
        const wchar_t* name;
        int32_t id;
    } byName[] = {{L"Root", 0}, {L"Twin", 3}, {L"Solo", 4}, {L"Tie", 5}, {L"twin", -1}, {L"", -1}};
    for (const auto& c : byName) {
        SCOPED_TRACE(testing::Message() << c.id);
        EXPECT_EQ(queries.findSceneId(c.name), c.id);
    }

    queries.setProject(nullptr);
    EXPECT_EQ(queries.findSceneId(L"Solo"), -1);
}

TEST(ProjectQueries, ObjectsAndScenesAreReadAsTheyStand) {
    Edit::Object object(2, 10, 40);
    object.midpoints = {5, 20};
    Edit::Scene scene(1, 1);
    scene.videoRate = 30000;
    scene.videoScale = 1001;
    scene.audioRate = 44100;
    // No project is attached: these reads take the object or scene itself as argument.
    const Edit::ProjectQueries queries;
    EXPECT_EQ(queries.objectStart(object), 10);
    EXPECT_EQ(queries.objectEnd(object), 40);
    // Comparing addresses shows that the object's own list is handed out, not a copy.
    EXPECT_EQ(&queries.objectMidpoints(object), &object.midpoints);
    EXPECT_EQ(&queries.objectEffects(object), &object.effects);
    EXPECT_EQ(queries.sceneRate(scene), 30000);
    EXPECT_EQ(queries.sceneScale(scene), 1001);
    EXPECT_EQ(queries.sceneAudioRate(scene), 44100);
    std::vector<std::wstring> names{L"stale"};
    std::wstring defaultName = L"stale";
    queries.fontFamilies(names, defaultName);  // no font list in the program yet
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(defaultName.empty());
    // Filled again, since a list that is already empty would not show that figureNames clears it.
    names = {L"stale"};
    queries.figureNames(names);
    EXPECT_TRUE(names.empty());
}

// The font and figure lists come from the readers the program installs, for
// every instance (the edit service holds its own); without one they are empty.
TEST(ProjectQueries, FontAndFigureListsComeFromTheInstalledReaders) {
    Edit::ProjectQueries before, queries;
    std::vector<std::wstring> names{L"stale"};
    std::wstring defaultName = L"stale";
    queries.fontFamilies(names, defaultName);
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(defaultName.empty());

    auto previousFonts = TestSupport::EditHost::setFontList([](std::vector<std::wstring>& n, std::wstring& d) {
        n = {L"Alpha", L"Beta"}, d = L"Beta";
    });
    auto previousFigures = TestSupport::EditHost::setFigureList([](std::vector<std::wstring>& n) {
        n = {L"背景", L"円"};
    });
    for (const Edit::ProjectQueries* q : {&before, &queries}) {
        q->fontFamilies(names, defaultName);
        EXPECT_EQ(names, (std::vector<std::wstring>{L"Alpha", L"Beta"}));
        EXPECT_EQ(defaultName, L"Beta");
        q->figureNames(names);
        EXPECT_EQ(names, (std::vector<std::wstring>{L"背景", L"円"}));
    }
    TestSupport::EditHost::setFontList(std::move(previousFonts));
    TestSupport::EditHost::setFigureList(std::move(previousFigures));
    names = {L"stale"};
    queries.figureNames(names);
    EXPECT_TRUE(names.empty());
}

}  // namespace
