// One table of keys (KEY_HELP), one set of part lengths, one screen size and
// frame rate (demo.hpp) and one list of icons (the assets module's), and every
// text that repeats them held to them: handle_key itself, the README, the
// installed command's --help, its manual page, the web page's help table, key
// filter, picture size and icons, and the browser measurements' part lengths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "demo/demo.hpp"

namespace {

// Reads a file of the source tree, rooted at QIRO_SOURCE_DIR, whole into a string. A missing file
// fails the calling test without stopping it and yields an empty string, so the searches that
// follow fail as well.
std::string read_source(const std::string& path)
{
    std::ifstream in(std::string(QIRO_SOURCE_DIR) + "/" + path);
    EXPECT_TRUE(in.good()) << path;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string lower(std::string text)
{
    // The cast to unsigned char keeps bytes above 127, such as those of UTF-8 text, out of
    // tolower's undefined range.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// "Escape, Q, q" as its names.
std::vector<std::string> names_of(const std::string& list)
{
    std::vector<std::string> names;
    std::stringstream in(list);
    std::string name;
    while (std::getline(in, name, ',')) {
        // Only leading spaces go, so "Escape, Q, q" gives "Escape", "Q" and "q". An empty list
        // gives no names at all.
        name.erase(0, name.find_first_not_of(' '));
        names.push_back(name);
    }
    return names;
}

// Gathers the names of all rows into one set, so a name used in two rows counts once; the manual
// page and the web filter are compared against this set.
std::set<std::string> all_names()
{
    std::set<std::string> names;
    for (const KeyHelp& key : KEY_HELP) {
        for (const std::string& name : names_of(key.names)) names.insert(name);
    }
    return names;
}

// The state handle_key changes, to see whether a key did anything.
struct KeyEffect {
    uint8_t exit_request;
    uint8_t ball_switch;
    int32_t speed;
    uint8_t calm_mode;
    // The defaulted comparison checks all four fields, so a change to any one of them counts as an
    // effect.
    bool operator==(const KeyEffect&) const = default;
};

// Each press starts from the same state: exit_request 0, ball_switch 1, speed 3 and calm_mode 0.
// That state is the `nothing` value the test compares against.
KeyEffect press(char key)
{
    exit_request = 0;
    ball_switch = 1;
    Scroller probe{};
    probe.speed = 3;
    Scroller* own = scroller;
    // The key acts on a probe on the stack instead of the real scroller. The real pointer must be
    // put back before returning, or it would point at a dead local.
    scroller = &probe;
    calm_mode = 0;
    handle_key(int8_t(key));
    const KeyEffect effect{exit_request, ball_switch, probe.speed, calm_mode};
    scroller = own;
    // The globals are reset afterwards as well, so that one key's effect does not carry into the
    // next press or into later tests.
    exit_request = 0;
    ball_switch = 1;
    calm_mode = 0;
    return effect;
}

TEST(KeyTable, handle_key_acts_on_exactly_the_listed_keys)
{
    // Equal to press's starting state. For example, a key that sets exit_request gives {1, 1, 3,
    // 0}, which differs from it.
    const KeyEffect nothing{0, 1, 3, 0};
    std::string listed;
    for (const KeyHelp& key : KEY_HELP) listed += key.bytes;
    // Every byte from 1 to 127 is pressed. A listed byte must change something, and an unlisted
    // one must change nothing.
    for (int c = 1; c < 128; ++c) {
        const bool is_listed = listed.find(char(c)) != std::string::npos;
        EXPECT_EQ(press(char(c)) != nothing, is_listed) << "key byte " << c;
    }
    // Each row's names name its bytes: one name per byte.
    for (const KeyHelp& key : KEY_HELP) {
        // For example, the names "Escape, Q, q" need exactly three bytes in that row.
        EXPECT_EQ(names_of(key.names).size(), std::string(key.bytes).size()) << key.names;
    }
}

TEST(KeyTable, the_readme_and_the_installed_help_list_the_table)
{
    const std::string readme = read_source("README.md");
    const std::string help = read_source("packaging/qirodemo.in");
    for (const KeyHelp& key : KEY_HELP) {
        // A prefix of the README table row; anything may follow the action in its cell.
        const std::string row = std::string("| ") + key.names + " | " + key.action;
        EXPECT_NE(readme.find(row), std::string::npos) << "README.md lacks: " << row;
        // The --help line is a newline, two spaces, the names, one or more spaces, then the
        // action. Regex specials in the names are escaped with $&, so a name such as "+" or "?"
        // matches itself.
        const std::regex line(
            "\n  " + std::regex_replace(key.names, std::regex(R"([.*+?^$()|\[\]\\])"), R"(\$&)") +
            " +" + key.action);
        EXPECT_TRUE(std::regex_search(help, line)) << "qirodemo --help lacks: " << key.names;
    }
}

TEST(KeyTable, the_manual_page_lists_the_table)
{
    const std::string man = read_source("packaging/qirodemo.6.in");
    // Fatal here, since everything after it reads the section.
    const size_t keys = man.find(".SH KEYS");
    ASSERT_NE(keys, std::string::npos);
    // The section runs up to the next .SH. When none follows, find gives npos, and substr's huge
    // length then runs to the end of the text.
    const std::string section = man.substr(keys, man.find(".SH", keys + 1) - keys);
    // Each entry: ".TP", a line of names in bold (.B or .BR with ", "
    // between), then the action.
    std::set<std::string> listed;
    std::stringstream in(section);
    std::string line;
    std::string last_names;
    while (std::getline(in, line)) {
        // This is a starts-with test that takes both .B and .BR lines.
        if (line.rfind(".B", 0) == 0) {
            // In `.BR Escape ", " Q` the quoted roman separators become commas. Once the spaces
            // go, the line reads "Escape,Q".
            std::string names =
                std::regex_replace(line.substr(line.find(' ') + 1), std::regex("\", \""), ",");
            names.erase(std::remove(names.begin(), names.end(), ' '), names.end());
            last_names = names;
            for (const std::string& name : names_of(names)) listed.insert(name);
        } else if (!last_names.empty() && line.rfind(".", 0) != 0) {
            bool found = false;
            for (const KeyHelp& key : KEY_HELP) {
                // The table's names are compacted the same way, so "Escape, Q, q" meets
                // "Escape,Q".
                std::string compact = key.names;
                compact.erase(std::remove(compact.begin(), compact.end(), ' '), compact.end());
                if (compact == last_names) {
                    found = true;
                    // The manual's line is lower-cased, so a capitalised sentence still contains
                    // the table's action, provided the action is written in lower case.
                    EXPECT_NE(lower(line).find(key.action), std::string::npos) << line;
                }
            }
            EXPECT_TRUE(found) << "the manual page lists keys not in the table: " << last_names;
            // Clearing this means that only the first text line after the names is checked.
            last_names.clear();
        }
    }
    // This compares both ways: the manual may neither lack a table name nor add one.
    EXPECT_EQ(listed, all_names());
}

TEST(KeyTable, the_web_page_lists_and_passes_on_the_table)
{
    const std::string html = read_source("web/index.html");
    for (const KeyHelp& key : KEY_HELP) {
        const std::string row = std::string("<tr><th>") + key.names + "</th><td>" + key.action;
        EXPECT_NE(html.find(row), std::string::npos) << "web/index.html lacks: " << row;
    }
    // The page's filter: the keys it passes on to the program, by the
    // browser's key names (" " for Space). The page folds letters to lower
    // case (Shift and Caps Lock act alike), so Q is passed on as q.
    const std::string page = read_source("web/page.js");
    std::smatch codes;
    // Captures the body of the KEY_CODES object literal. [^}]* stops at the first closing brace.
    ASSERT_TRUE(std::regex_search(page, codes, std::regex(R"(const KEY_CODES = \{([^}]*)\})")));
    std::set<std::string> passed;
    const std::string body = codes[1];
    // A key is a quoted string or a bare word, followed by a colon. `" ":` fills group 1 with a
    // space, which becomes "Space", and `Escape:` fills group 2.
    const std::regex entry(R"re((?:"([^"]+)"|([A-Za-z0-9]+)):)re");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), entry);
         it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
        passed.insert(name == " " ? "Space" : name);
    }
    std::set<std::string> folded;
    for (std::string name : all_names()) {
        // Only single-letter names are folded, so "Q" and "q" become one "q" in the set, while
        // "Escape" stays as it is.
        if (name.size() == 1) name[0] = char(std::tolower(static_cast<unsigned char>(name[0])));
        folded.insert(name);
    }
    EXPECT_EQ(passed, folded);
}

TEST(PartLengths, the_browser_measurements_use_the_programs_lengths)
{
    const std::string measure = read_source("web/test/measure.js");
    std::ostringstream parts;
    // This is the literal text of the array, so spacing, order and brackets must match measure.js
    // exactly.
    parts << "[[\"balls\", " << BALLS_FRAMES << "], [\"ball scroller\", " << BALL_SCROLLER_FRAMES
          << "], [\"logo\", " << LOGO_FRAMES << "]]";
    EXPECT_NE(measure.find("const PARTS = " + parts.str()), std::string::npos)
        << "web/test/measure.js lacks " << parts.str();
    const std::string pace = read_source("web/test/pace_test.js");
    EXPECT_NE(pace.find("const BALLS_SECONDS = " +
                        std::to_string(BALLS_FRAMES / FRAMES_PER_SECOND) + ";"),
              std::string::npos);
    // Keeps the integer division above exact, so the JavaScript seconds cover the same frames as
    // the program.
    EXPECT_EQ(BALLS_FRAMES % FRAMES_PER_SECOND, 0);
}

// How many times number stands in text as a whole number.
int count_number(const std::string& text, int32_t number)
{
    // A whole number is preceded by the start or by a character other than a digit or a dot, and
    // followed by the end or a non-digit. So 64 in "640", "164" or "1.64" is not counted.
    const std::regex whole("(^|[^0-9.])" + std::to_string(number) + "($|[^0-9])");
    return int(std::distance(std::sregex_iterator(text.begin(), text.end(), whole),
                             std::sregex_iterator()));
}

TEST(ScreenFacts, the_page_and_the_readme_use_the_programs_screen_and_pace)
{
    const std::string width = std::to_string(SCREEN_WIDTH), height = std::to_string(SCREEN_HEIGHT);
    const std::string page = read_source("web/page.js");
    EXPECT_NE(page.find("const SCREEN_WIDTH = " + width + ";"), std::string::npos);
    EXPECT_NE(page.find("const SCREEN_HEIGHT = " + height + ";"), std::string::npos);
    // Named once: every other use goes through the names.
    EXPECT_EQ(count_number(page, SCREEN_WIDTH), 1) << "web/page.js";
    EXPECT_EQ(count_number(page, SCREEN_HEIGHT), 1) << "web/page.js";
    const std::string html = read_source("web/index.html");
    // The canvas must give id, width and height in this order and spacing.
    EXPECT_NE(html.find("<canvas id=\"screen\" width=\"" + width + "\" height=\"" + height + "\""),
              std::string::npos)
        << "web/index.html's canvas";
    const std::string readme = read_source("README.md");
    // "×" is matched byte for byte, so README must use the same character, not an x.
    EXPECT_NE(readme.find("A " + width + " × " + height + " window"), std::string::npos);
    EXPECT_NE(readme.find("the " + width + " × " + height + " picture"), std::string::npos);
    EXPECT_NE(readme.find("keeps " + std::to_string(FRAMES_PER_SECOND) + " frames a second"),
              std::string::npos);
}

TEST(IconList, the_page_and_its_manifest_name_the_listed_icons_at_their_sizes)
{
    // For example, a listed icon of size 192 maps to "192x192", the form the manifest's "sizes"
    // uses.
    std::map<std::string, std::string> listed;  // path: "<size>x<size>"
    for (const AssetIcon& icon : ICON_FILES)
        listed[icon.path] = std::to_string(icon.size) + "x" + std::to_string(icon.size);

    const std::string manifest = read_source("web/manifest.webmanifest");
    // Within each manifest entry, "src" must come directly before "sizes".
    const std::regex entry(R"re(\{ *"src": *"([^"]*)", *"sizes": *"([^"]*)")re");
    std::map<std::string, std::string> in_manifest;
    for (auto m = std::sregex_iterator(manifest.begin(), manifest.end(), entry);
         m != std::sregex_iterator(); ++m)
        in_manifest[(*m)[1]] = (*m)[2];
    // Compares both ways: the manifest may neither miss a listed icon nor name an unlisted one.
    EXPECT_EQ(in_manifest, listed) << "web/manifest.webmanifest";

    // The page's links name listed icons, each at its own size where given.
    const std::string html = read_source("web/index.html");
    // Any rel ending in "icon", such as "icon" or "apple-touch-icon".
    const std::regex link(R"re(<link rel="[a-z-]*icon"([^>]*)>)re");
    const std::regex sizes(R"re(sizes="([^"]*)")re"), href(R"re(href="([^"]*)")re");
    int links = 0;
    for (auto m = std::sregex_iterator(html.begin(), html.end(), link); m != std::sregex_iterator();
         ++m, ++links) {
        const std::string attributes = (*m)[1];
        std::smatch path, size;
        ASSERT_TRUE(std::regex_search(attributes, path, href)) << attributes;
        // The membership is checked before listed[] is read below, so that lookup never inserts a
        // new path.
        ASSERT_TRUE(listed.count(path[1])) << path[1];
        // A link without sizes is accepted as it stands.
        if (std::regex_search(attributes, size, sizes)) {
            EXPECT_EQ(size[1], listed[path[1]]) << path[1];
        }
    }
    // Guards against a page with no icon links at all, where the loop would pass without checking
    // anything.
    EXPECT_GT(links, 0);
}

}  // namespace
