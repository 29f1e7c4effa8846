// SceneLoader: fields of every kind, references resolved across the file, template instances
// with overrides, and the one-line errors of files that cannot be built.
#include "engine/resources/SceneLoader.hpp"
#include "TempAssets.hpp"
#include "engine/backend/headless/TestDriver.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/resources/SceneManager.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace engine;
using restest::Probe;
using restest::TempAssets;

namespace {

// The part before the first slash picks a root by name and the rest goes to its find():
// "Canvas/Board/Tile3" looks for "Board/Tile3" under Canvas. Without a slash the root itself is
// the answer, and an unknown root gives nullptr. The nodes belong to the LoadResult, so it must
// outlive the pointer.
Node* findIn(const LoadResult& r, std::string_view path) {
    size_t slash = path.find('/');
    for (auto& root : r.roots)
        if (root->name() == path.substr(0, slash))
            return slash == std::string_view::npos ? root.get() : root->find(path.substr(slash + 1));
    return nullptr;
}

class SceneLoaderTest : public ::testing::Test {
protected:
    // The counter is static and so shared by all tests; without the reset, probes woken in an
    // earlier test would still be counted.
    void SetUp() override { Probe::awakes = 0; }
    TestDriver d;
    TempAssets assets;
};

TEST_F(SceneLoaderTest, ReadsAFieldOfEveryKind) {
    // Both files must exist before the parse, since a field naming a resource that is not there
    // fails the whole file, as the MissingFont case below shows.
    assets.write("fonts/Main.ttf", "font");
    assets.write("sounds/click.wav", "wav");
    LoadResult r = SceneLoader::parse(R"({"roots": [{"name": "A", "components": [{
        "type": "Probe", "count": -7, "speed": 2.5, "flag": true, "title": "Level 12",
        "offset": [1, 2], "where": [3, 4, 5], "tint": "#ff800040",
        "icon": {"sheet": "GeniusImages/1-1", "index": 5}, "pictures": {"sheet": "GeniusImages/1-1"},
        "font": "fonts/Main", "clip": "sounds/click", "material": {"shader": "UI/Light", "floats": {"_Progress": 1}},
        "words": ["eEasy", "eHard"]
    }]}]})",
                                      "scenes/Fields.json", SceneLoader::FileKind::Scene);
    ASSERT_TRUE(r.ok()) << r.error;
    auto* p = r.roots[0]->getComponent<Probe>();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->count, -7);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->title, "Level 12");
    EXPECT_EQ(p->offset, Vec2(1, 2));
    EXPECT_EQ(p->where, Vec3(3, 4, 5));
    // The text is read as pairs of hex digits in the order red, green, blue, alpha: ff, 80, 00, 40
    // become 255, 128, 0, 64.
    EXPECT_EQ(p->tint, Color::rgba8(255, 128, 0, 64));
    auto sheet = Resources::loadSheet("GeniusImages/1-1");
    // The index counts from zero. Pointers are compared here and for the whole sheet below, so the
    // loader must use the cached sprites and not cut its own.
    EXPECT_EQ(p->icon, sheet[5]);
    EXPECT_EQ(p->pictures, sheet);
    ASSERT_TRUE(p->font);
    EXPECT_EQ(p->font->path, "fonts/Main");
    ASSERT_TRUE(p->clip);
    EXPECT_EQ(p->clip->path, "sounds/click");
    ASSERT_TRUE(p->material);
    EXPECT_EQ(p->material->shader, "UI/Light");
    EXPECT_FLOAT_EQ(p->material->getFloat("_Progress"), 1.f);
    EXPECT_EQ(p->words, (std::vector<std::string>{"eEasy", "eHard"}));
}

TEST_F(SceneLoaderTest, FieldsLeftOutKeepTheirDefaults) {
    // A template file is a single node written at the top level, where a scene file has a "roots"
    // list. The result has the same form for both, with the template's node as roots[0].
    LoadResult r = SceneLoader::parse(R"({"components": [{"type": "Text", "text": "hi"}]})", "prefabs/T.json",
                                      SceneLoader::FileKind::Template);
    ASSERT_TRUE(r.ok()) << r.error;
    auto* t = r.roots[0]->getComponent<Text>();
    EXPECT_EQ(t->text(), "hi");
    // A Text made on the spot supplies the expected size and colour, so those checks follow the
    // class if its defaults change. The alignment is spelled out and has to be changed here by
    // hand.
    Text fresh;
    EXPECT_EQ(t->fontSize, fresh.fontSize);
    EXPECT_EQ(t->alignment, TextAlign::MiddleCenter);
    EXPECT_EQ(t->color(), fresh.color());
    EXPECT_EQ(r.roots[0]->name(), "T") << "a template's root is named after its file";
}

TEST_F(SceneLoaderTest, NodeKeysSetTheTransformAndRectangle) {
    LoadResult r = SceneLoader::parse(R"({"roots": [{"name": "Canvas", "children": [
        {"name": "Bar", "active": false, "scale": 0.5, "rotation": 30,
         "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "size": [-20, 80], "pos": [0, -10]}},
        {"name": "Dot", "position": [5, 6, 7], "scale": [2, 3], "rotation": [0, 0, 90]}
    ]}]})",
                                      "scenes/T.json", SceneLoader::FileKind::Scene);
    ASSERT_TRUE(r.ok()) << r.error;
    Node* bar = findIn(r, "Canvas/Bar");
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->activeSelf());
    // A single number scales x and y and leaves z at 1, and a single rotation turns round z. Dot
    // below shows the longer forms: a scale of two numbers also leaves z at 1.
    EXPECT_EQ(bar->localScale(), Vec3(0.5f, 0.5f, 1.f));
    EXPECT_EQ(bar->localEulerAngles(), Vec3(0, 0, 30));
    EXPECT_EQ(bar->anchorMin(), Vec2(0, 1));
    EXPECT_EQ(bar->anchorMax(), Vec2(1, 1));
    EXPECT_EQ(bar->pivot(), Vec2(0.5f, 1));
    EXPECT_EQ(bar->sizeDelta(), Vec2(-20, 80));
    EXPECT_EQ(bar->anchoredPosition(), Vec2(0, -10));
    Node* dot = findIn(r, "Canvas/Dot");
    EXPECT_EQ(dot->localPosition(), Vec3(5, 6, 7));
    EXPECT_EQ(dot->localScale(), Vec3(2, 3, 1));
    EXPECT_EQ(dot->localEulerAngles(), Vec3(0, 0, 90));
}

TEST_F(SceneLoaderTest, ClassKeyFreesTypeForImageTypeAndEnabledSwitchesOff) {
    // "type" otherwise names the component's class. Once "class" does that, "type" is free to
    // reach the Image's own field of that name, and "borderLeft" sets one side of its border.
    LoadResult r = SceneLoader::parse(R"({"components": [
        {"class": "Image", "type": "Sliced", "borderLeft": 12, "enabled": false}]})",
                                      "prefabs/Panel.json", SceneLoader::FileKind::Template);
    ASSERT_TRUE(r.ok()) << r.error;
    auto* img = r.roots[0]->getComponent<Image>();
    EXPECT_EQ(img->type, ImageType::Sliced);
    EXPECT_FLOAT_EQ(img->border.left, 12.f);
    EXPECT_FALSE(img->enabled());
}

TEST_F(SceneLoaderTest, MaterialByPathIsSharedAndInlineIsOwn) {
    LoadResult r = SceneLoader::parse(R"({"roots": [
        {"name": "A", "components": [{"type": "Image", "material": "materials/Light"}]},
        {"name": "B", "components": [{"type": "Image", "material": "materials/Light"}]},
        {"name": "C", "components": [{"type": "Image", "material": {"shader": "UI/Light", "floats": {"_Progress": 0.25}}}]}
    ]})",
                                      "scenes/M.json", SceneLoader::FileKind::Scene);
    ASSERT_TRUE(r.ok()) << r.error;
    auto a = r.roots[0]->getComponent<Image>()->material();
    auto b = r.roots[1]->getComponent<Image>()->material();
    auto c = r.roots[2]->getComponent<Image>()->material();
    // Given by path, both images hold the one cached material, so a change made through either
    // shows on both. The inline one belongs to C, although its shader has the same name.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, Resources::loadMaterial("materials/Light"));
    EXPECT_NE(a, c);
    EXPECT_FLOAT_EQ(c->getFloat("_Progress"), 0.25f);
}

TEST_F(SceneLoaderTest, ReferencesResolveForwardsAndIntoInstances) {
    LoadResult r = SceneLoader::loadScene("Main");
    ASSERT_TRUE(r.ok()) << r.error;
    // References are resolved after the nodes are built, so a path may name a node from anywhere
    // in the file, even one that a template brought in: Label is not a child the scene lists by
    // itself but a part of the TileItem under Tile3.
    auto* view = findIn(r, "Canvas/GameView")->getComponent<Probe>();
    Node* label = findIn(r, "Canvas/Board/Tile3/Label");
    ASSERT_TRUE(label);
    EXPECT_EQ(view->target, label);
    // The file gives the path of a node, but the field holds a component, so the loader takes the
    // Text on that node. A node without one is an error, tested below as
    // ComponentRefWithoutThatComponent.
    EXPECT_EQ(view->label, label->getComponent<Text>());
    EXPECT_EQ(view->nodes, (std::vector<Node*>{findIn(r, "Canvas/Board"), findIn(r, "Canvas/HintButton")}));
    EXPECT_EQ(view->prefab, Resources::loadTemplate("prefabs/TileItem"));
    EXPECT_EQ(findIn(r, "Manager")->getComponent<Probe>()->target, findIn(r, "Canvas/GameView"))
        << "a second root refers into the first";
    auto* button = findIn(r, "Canvas/HintButton")->getComponent<Button>();
    // Bindings keep the order of the file. The first is checked for its target and method, the
    // second for the component it names and the argument it passes.
    ASSERT_EQ(button->onClick.size(), 2u);
    EXPECT_EQ(button->onClick[0].target, findIn(r, "Canvas/GameView"));
    EXPECT_EQ(button->onClick[0].method, "onClickHint");
    EXPECT_EQ(button->onClick[1].component, "Probe");
    EXPECT_EQ(button->onClick[1].argument, "hint");
}

TEST_F(SceneLoaderTest, TemplateInstanceTakesItsOverridesAndLeavesTheTemplateAlone) {
    LoadResult r = SceneLoader::loadScene("Main");
    ASSERT_TRUE(r.ok()) << r.error;
    Node* board = findIn(r, "Canvas/Board");
    ASSERT_EQ(board->childCount(), 2u);
    // Both children come from one template, the first with overrides and the second without, so an
    // override that leaked would show in the second or in the template itself.
    Node* tile3 = board->child(0);
    Node* plain = board->child(1);
    EXPECT_EQ(tile3->name(), "Tile3");
    EXPECT_EQ(plain->name(), "TileItem") << "an instance keeps the template's name unless it gives one";

    EXPECT_EQ(tile3->anchoredPosition(), Vec2(70, 0));
    EXPECT_EQ(tile3->sizeDelta(), Vec2(70, 70)) << "rect keys not given stay as the template has them";
    EXPECT_EQ(tile3->getComponent<Image>()->color(), Color::rgba8(255, 0, 0));
    EXPECT_EQ(tile3->find("Label")->getComponent<Text>()->text(), "3");
    EXPECT_EQ(tile3->find("Label")->getComponent<Text>()->fontSize, 20);
    EXPECT_FALSE(tile3->find("Icon")->activeSelf());
    // The two are the template's own Image and Probe.
    EXPECT_EQ(tile3->components().size(), 2u) << "the override changed the Image, it did not add one";

    EXPECT_EQ(plain->getComponent<Image>()->color(), Color::rgba8(255, 255, 255));
    EXPECT_EQ(plain->find("Label")->getComponent<Text>()->text(), "0");
    EXPECT_TRUE(plain->find("Icon")->activeSelf());
    EXPECT_EQ(plain->find("Icon")->getComponent<Image>()->sprite(), Resources::loadSprite("sprites/cell"));

    const Node* tpl = Resources::loadTemplate("prefabs/TileItem");
    EXPECT_EQ(tpl->find("Label")->getComponent<Text>()->text(), "0");
    EXPECT_EQ(tpl->getComponent<Image>()->color(), Color::rgba8(255, 255, 255));

    // References inside the template point at each copy's own parts.
    auto* probe3 = tile3->getComponent<Probe>();
    // Had a copy kept the template's pointers, its target would be the template's Icon, and code
    // changing one tile would reach into the tree that later copies are made from.
    EXPECT_EQ(probe3->target, tile3->find("Icon"));
    EXPECT_EQ(probe3->label, tile3->find("Label")->getComponent<Text>());
    EXPECT_EQ(plain->getComponent<Probe>()->target, plain->find("Icon"));
    EXPECT_EQ(tpl->getComponent<Probe>()->target, tpl->find("Icon"));
}

TEST_F(SceneLoaderTest, InstanceCanAddChildrenAndRenameInnerNodes) {
    // Built at once and a piece at a time, as a page builds it: the overrides reach the children
    // the instance adds either way.
    const char* text = R"({"roots": [{"name": "C", "children": [
        {"template": "prefabs/TileItem", "children": [{"name": "Badge", "children": [{"name": "Dot"}]}],
         "overrides": {"Label": {"name": "Number", "components": [{"type": "Text", "text": "9"}]},
                       "Badge/Dot": {"active": false}}}]}]})";
    std::string error;
    auto doc = SceneLoader::parseJson(text, "scenes/T.json", error);
    ASSERT_TRUE(doc) << error;
    // Takes the parsed document and builds from it in steps, whereas parse() below does the whole
    // work in one call from the text.
    SceneBuild steps(doc, "scenes/T.json", SceneLoader::FileKind::Scene);
    // step() returns true once nothing is left to do, so the count starts at 1 to include that
    // last call. take() comes after the loop, when the tree is complete.
    int count = 1;
    while (!steps.step())
        ++count;
    EXPECT_GT(count, 2) << "the root, the instance, then the references";
    LoadResult results[] = {SceneLoader::parse(text, "scenes/T.json", SceneLoader::FileKind::Scene),
                            steps.take()};
    for (const LoadResult& r : results) {
        ASSERT_TRUE(r.ok()) << r.error;
        Node* tile = findIn(r, "C/TileItem");
        // Label and Icon from the template, then Badge: children the instance adds come after the
        // template's own.
        ASSERT_EQ(tile->childCount(), 3u);
        EXPECT_EQ(tile->child(2)->name(), "Badge");
        // The override is found under the template's name, Label, and then renames the node, so
        // the old name leads nowhere afterwards.
        EXPECT_FALSE(tile->find("Label"));
        EXPECT_EQ(tile->find("Number")->getComponent<Text>()->text(), "9");
        // Badge is not in the template, so this override can find its node only if the instance's
        // children are added before the overrides are applied.
        EXPECT_FALSE(tile->find("Badge/Dot")->activeSelf());
    }
}

TEST_F(SceneLoaderTest, TemplateFieldGivesTheCachedTreeToCopy) {
    LoadResult r = SceneLoader::loadScene("Main");
    ASSERT_TRUE(r.ok()) << r.error;
    Node* prefab = findIn(r, "Canvas/GameView")->getComponent<Probe>()->prefab;
    ASSERT_TRUE(prefab);
    // The field points at the shared template, so it is copied under a root of the world and not
    // attached itself. The copy's references lead to its own parts, as they do in instances the
    // loader makes.
    Node* copy = Node::instantiate(*prefab, d.world().createRoot("Holder"));
    EXPECT_EQ(copy->find("Label")->getComponent<Text>()->text(), "0");
    EXPECT_EQ(copy->getComponent<Probe>()->target, copy->find("Icon"));
    EXPECT_EQ(prefab->world(), nullptr) << "the template itself is never in the world";
}

// --- errors ---

struct BadFile {
    // Becomes the name of the test, so it must be unique and fit GoogleTest's rules for names.
    // Where scene is null it is also the key into viewScenes().
    const char* label;
    std::map<std::string, std::string> extraFiles; // written before the scene
    // Null means that the text is kept in viewScenes() under the label.
    const char* scene;                             // scenes/Bad.json
    std::vector<const char*> mentions;             // the log line names all of these
    // Raises the number of lines a case expects. UnknownChoiceText sets it to 1, and the others
    // leave it at 0.
    int componentWarnings = 0;                     // lines the component itself logs on top
};

// GoogleTest prints a case with this when a test fails; without it the message would show the
// bytes of the struct.
std::ostream& operator<<(std::ostream& os, const BadFile& b) {
    return os << b.label;
}

// The %s is a plain marker that view() replaces, not a printf format. The components land on
// Canvas/View, the node path that many of the cases expect to read in the log line.
const char* kView = R"({"roots": [{"name": "Canvas", "children": [{"name": "View", "components": [%s]}]}]})";

// Swaps the two characters of the marker for the components, which may be several objects joined
// by commas, as in MissingNodePath. If the marker were gone, find() would give npos and replace()
// would throw std::out_of_range.
std::string view(const std::string& components) {
    std::string s = kView;
    s.replace(s.find("%s"), 2, components);
    return s;
}

// The scene texts of the cases below that are not written out in the table.
const std::map<std::string, std::string>& viewScenes() {
    // Built on the first call and kept for the later ones. The keys must match the labels in the
    // table letter for letter. Misspelt words such as "Imgae", "positon" and "onClickHnt" are the
    // errors under test, so correcting them would defeat their cases. Index 7 is one past the end
    // of a sheet whose seven pictures run from 0 to 6.
    static const std::map<std::string, std::string> scenes = {
        {"UnknownComponent", view(R"({"type": "Imgae"})")},
        {"MissingNodePath",
         view(R"({"type": "Probe", "title": "ok"}, {"type": "Probe", "target": "Canvas/Nope"})")},
        {"WrongTypeInt", view(R"({"type": "Text", "fontSize": "big"})")},
        {"WrongTypeColour", view(R"({"type": "Image", "color": "#12345"})")},
        {"WrongTypeBool", view(R"({"type": "Probe", "flag": 1})")},
        {"UnknownField", view(R"({"type": "Image", "colour": "#ffffff"})")},
        {"MissingSprite", view(R"({"type": "Image", "sprite": "sprites/nothing"})")},
        {"SheetIndexOutOfRange",
         view(R"({"type": "Probe", "icon": {"sheet": "GeniusImages/1-1", "index": 7}})")},
        {"MissingFont", view(R"({"type": "Text", "font": "fonts/Nothing"})")},
        {"BindingToMissingMethod",
         view(
             R"({"type": "Probe"}, {"type": "Image"}, {"type": "Button", "onClick": [{"target": "Canvas/View", "method": "onClickHnt"}]})")},
        {"BindingToMissingTarget",
         view(
             R"({"type": "Image"}, {"type": "Button", "onClick": [{"target": "Canvas/Nowhere", "method": "onClickHint"}]})")},
        {"ComponentRefWithoutThatComponent", view(R"({"type": "Probe", "label": "Canvas/View"})")},
        {"UnknownChoiceText", view(R"({"type": "Text", "alignment": "Centre"})")},
        {"EnabledNotABool", view(R"({"type": "Image", "enabled": "no"})")},
        {"UnknownNodeKey", R"({"roots": [{"name": "Canvas", "positon": [0, 0, 0]}]})"},
        {"WrongRectValue", R"({"roots": [{"name": "Canvas", "rect": {"size": "big"}}]})"},
        {"MissingTemplate",
         R"({"roots": [{"name": "Canvas", "children": [{"name": "Tile", "template": "prefabs/Nothing"}]}]})"},
        {"BrokenTemplate",
         R"({"roots": [{"name": "Canvas", "children": [{"name": "Tile", "template": "prefabs/Broken"}]}]})"},
        {"TemplateCycle", R"({"roots": [{"name": "Canvas", "children": [{"template": "prefabs/A"}]}]})"},
        {"OverrideOfMissingInnerNode",
         R"({"roots": [{"name": "Canvas", "children": [{"template": "prefabs/TileItem", "overrides": {"Lable": {"active": false}}}]}]})"},
    };
    return scenes;
}

// SceneLoaderTest already derives from Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in Test a second time.
class BadFiles : public SceneLoaderTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFiles, FailWithOneLineNamingFileNodeAndField) {
    const BadFile& bad = GetParam();
    // The templates a scene names must be on disk before that scene is loaded.
    for (auto& [path, content] : bad.extraFiles)
        assets.write(path, content);
    // at() throws for a label with no text, so a forgotten entry fails its case instead of loading
    // an empty scene.
    assets.write("scenes/Bad.json", bad.scene ? std::string(bad.scene) : viewScenes().at(bad.label));
    // A scene is already there; the failed load must leave it alone.
    ASSERT_TRUE(SceneManager::get().loadScene("Other"));
    d.step();
    // Both counts are taken after a step, so that what "Other" does in its first frame is not put
    // down to the failed load.
    const int awakesBefore = Probe::awakes;
    const size_t rootsBefore = d.world().roots().size();

    // The capture begins after the good scene is in, so lines logged while loading that one are
    // not counted.
    Log::Capture log;
    EXPECT_FALSE(SceneManager::get().loadScene("Bad"));
    // The extra frames give a scene change or an awake that was put off the chance to happen, so
    // the checks below would catch it.
    d.step(2);

    std::vector<std::string> lines;
    for (auto& l : log.lines())
        if (l.level >= LogLevel::Warning)
            lines.push_back(l.text);
    // The number is exact: one line from the loader plus those of the component, so 1 + 1 = 2 for
    // UnknownChoiceText. A second report of the same error fails the case.
    ASSERT_EQ(lines.size(), 1u + bad.componentWarnings) << ::testing::PrintToString(lines);
    // A component logs its own warning while its fields are read, before the loader reports the
    // failure, so the loader's line is the last one.
    const std::string& line = lines.back();
    EXPECT_NE(line.find("scenes/Bad.json"), std::string::npos) << line;
    for (const char* m : bad.mentions)
        EXPECT_NE(line.find(m), std::string::npos) << "missing '" << m << "' in: " << line;

    EXPECT_EQ(SceneManager::get().activeScene(), "Other");
    EXPECT_EQ(d.world().roots().size(), rootsBefore);
    EXPECT_TRUE(d.world().findRoot("OtherCanvas"));
    EXPECT_FALSE(d.world().findRoot("Canvas")) << "no half-built tree enters the world";
    // An unchanged count means that no Probe of the bad scene woke, and that "Other" was not torn
    // down and built again.
    EXPECT_EQ(Probe::awakes, awakesBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, BadFiles,
    ::testing::Values(
        BadFile{"SyntaxError", {}, R"({"roots": [{"name": "Canvas",, }]})", {"line 1"}},
        BadFile{"SyntaxErrorOnALaterLine",
                {},
                "{\"roots\": [\n  // fine so far\n  {\"name\": \"Canvas\" \"x\": 1}\n]}",
                {"line 3"}},
        BadFile{"NumberBeyondADouble", {}, R"({"roots": [{"name": "Canvas", "scale": 1e999}]})", {"1e999"}},
        BadFile{"UnknownComponent", {}, nullptr, {"node 'Canvas/View'", "Imgae"}},
        BadFile{"MissingNodePath", {}, nullptr, {"node 'Canvas/View'", "field 'target'", "Canvas/Nope"}},
        BadFile{"WrongTypeInt", {}, nullptr, {"node 'Canvas/View'", "field 'fontSize'", "integer"}},
        BadFile{"WrongTypeColour", {}, nullptr, {"field 'color'", "#12345"}},
        BadFile{"WrongTypeBool", {}, nullptr, {"field 'flag'", "true or false"}},
        BadFile{"UnknownField", {}, nullptr, {"field 'colour'", "Image has no such field"}},
        BadFile{"MissingSprite", {}, nullptr, {"field 'sprite'", "sprites/nothing"}},
        BadFile{"SheetIndexOutOfRange", {}, nullptr, {"field 'icon'", "no index 7"}},
        BadFile{"MissingFont", {}, nullptr, {"field 'font'", "fonts/Nothing"}},
        BadFile{"MissingTemplate", {}, nullptr, {"node 'Canvas/Tile'", "prefabs/Nothing"}},
        BadFile{"BrokenTemplate",
                {{"prefabs/Broken.json", R"({"children": [{"name": "Label",
                  "components": [{"type": "Text", "fontSize": "big"}]}]})"}},
                nullptr,
                {"node 'Canvas/Tile'", "prefabs/Broken.json", "node 'Broken/Label'", "field 'fontSize'"}},
        BadFile{"TemplateCycle",
                {{"prefabs/A.json", R"({"children": [{"template": "prefabs/B"}]})"},
                 {"prefabs/B.json", R"({"children": [{"template": "prefabs/A"}]})"}},
                nullptr,
                {"prefabs/A", "contains itself"}},
        BadFile{
            "BindingToMissingMethod", {}, nullptr, {"node 'Canvas/View'", "field 'onClick'", "onClickHnt"}},
        BadFile{"BindingToMissingTarget", {}, nullptr, {"field 'onClick'", "Canvas/Nowhere"}},
        BadFile{"ComponentRefWithoutThatComponent", {}, nullptr, {"field 'label'", "no component"}},
        BadFile{"UnknownNodeKey", {}, nullptr, {"node 'Canvas'", "positon"}},
        BadFile{"WrongRectValue", {}, nullptr, {"node 'Canvas'", "rect.size"}},
        BadFile{"UnknownChoiceText", {}, nullptr, {"field 'alignment'", "Centre"}, 1},
        BadFile{"OverrideOfMissingInnerNode", {}, nullptr, {"node 'Canvas/TileItem'", "Lable"}},
        BadFile{"EnabledNotABool", {}, nullptr, {"component Image", "enabled"}}),
    [](const auto& tested) { return std::string(tested.param.label); });

} // namespace
