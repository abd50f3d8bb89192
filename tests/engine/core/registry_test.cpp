// Types describing themselves to the registry, and the registration mistakes it refuses at boot.
#include <limits>

#include <gtest/gtest.h>

#include "engine/core/registration.hpp"

using namespace engine;

namespace {

// A component with a private field, a field published under another name and an operation. Because
// describe() is a member, it can name limit_ although that is private.
struct Dial : Component {
    static void describe(TypeBuilder<Dial>& b) {
        GW_FIELD(b, reading);
        // Published as "limit": the trailing underscore is not part of the field's name.
        GW_FIELD(b, limit_);
        // Given by hand because the published name differs from the member's.
        b.field("label", &Dial::caption);
        b.op("Reset", &Dial::Reset);
    }
    float reading = 0;
    std::string caption;
    void Reset() { reading = 0; }

  private:
    int limit_ = 0;
};

// Takes over Dial's fields and operation and adds one field of its own. Dial has to be in the
// registry first, or adding this type throws a RegistryError.
struct BigDial : Dial {
    static void describe(TypeBuilder<BigDial>& b) {
        // Called before the own field, which puts reading, limit and label ahead of size.
        b.inherit<Dial>();
        GW_FIELD(b, size);
    }
    float size = 1;
};

// A plain struct, not a Component, so it describes itself to a RecordBuilder and is looked up with
// record() rather than find().
struct Mark {
    static void describe(RecordBuilder<Mark>& b) { GW_FIELD(b, at); }
    float at = 0;
};

struct Gauge : Component {};
enum class Needle { Up, Down };

// Keeps the order of registration, so comparing the result checks the order of the fields as well
// as their names.
std::vector<std::string> fieldNames(const TypeInfo& t) {
    std::vector<std::string> v;
    for (auto& f : t.fields) v.push_back(f.name);
    return v;
}

// The message of the RegistryError `f` throws, or "" when it throws none.
template <class F>
std::string errorOf(F f) {
    // Only RegistryError is turned into text; an exception of another type escapes and fails the
    // test.
    try {
        f();
    } catch (const RegistryError& e) {
        return e.what();
    }
    return "";
}

TEST(Registry, TypesDescribeThemselvesWithFieldsNamedAfterTheirMembers) {
    Registry reg;
    // Dial goes before BigDial, whose describe() inherits from it.
    reg.add<Dial>("Dial");
    reg.add<BigDial>("BigDial");
    reg.add<Mark>("Mark");
    reg.add<Gauge>("Gauge");  // nothing to describe

    const TypeInfo* dial = reg.find("Dial");
    ASSERT_NE(dial, nullptr);
    EXPECT_EQ(fieldNames(*dial), (std::vector<std::string>{"reading", "limit", "label"}));
    EXPECT_NE(dial->op("Reset", ArgKind::None), nullptr);
    const TypeInfo* big = reg.find<BigDial>();
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(fieldNames(*big), (std::vector<std::string>{"reading", "limit", "label", "size"}));
    EXPECT_NE(big->op("Reset", ArgKind::None), nullptr);
    ASSERT_NE(reg.record(typeid(Mark)), nullptr);
    EXPECT_NE(reg.record(typeid(Mark))->field("at"), nullptr);
    EXPECT_NE(reg.find("Gauge"), nullptr);

    // The field reaches the member it is named after, through the base for an inherited one.
    BigDial d;
    d.reading = 4;
    d.size = 2;
    // access() is handed the object as a Component pointer and its result is cast to the member's
    // type, which must match exactly. The values 4 and 2 differ from each other and from the
    // defaults 0 and 1, so reaching a wrong member would show.
    EXPECT_EQ(*static_cast<float*>(big->field("reading")->access(static_cast<Component*>(&d))), 4.0f);
    EXPECT_EQ(*static_cast<float*>(big->field("size")->access(static_cast<Component*>(&d))), 2.0f);
}

TEST(Registry, RegisteringTwiceOrInheritingFromAnUnregisteredBaseFailsNamingTheTypes) {
    // One registration that must be refused, made after the shared ones in the loop below, with
    // the pieces of text its error has to contain. Names in single quotes are registered names;
    // the bare ones are C++ types.
    struct Case {
        const char* what;
        std::function<void(Registry&)> second;
        std::vector<std::string> named;  // every one appears in the message
    } cases[] = {
        {"another type under a taken name",
         [](Registry& r) { r.type<Gauge>("Dial"); },
         {"'Dial'", "Dial", "Gauge"}},
        {"the same type under its own name again",
         [](Registry& r) { r.add<Dial>("Dial"); },
         {"'Dial'", "Dial"}},
        {"the same type under a second name",
         [](Registry& r) { r.add<Dial>("Meter"); },
         {"'Dial'", "'Meter'", "Dial"}},
        {"a record twice", [](Registry& r) { r.add<Mark>("Tick"); }, {"Mark", "'Tick'"}},
        {"an enumeration twice",
         [](Registry& r) {
             r.enumeration<Needle>("Pointer", {{"Up", 0}});
         },
         {"Needle", "'Pointer'"}},
        {"a base that is not registered",
         [](Registry& r) { r.add<BigDial>("BigDial"); },
         {"'BigDial'", "BigDial", "Dial", "not registered"}},
    };
    for (auto& c : cases) {
        // A fresh registry for each case, so that one refused registration cannot affect the next.
        Registry reg;
        // The last case needs Dial to be absent. It is recognised by its description, so changing
        // that text in the table means changing it here too.
        if (std::string(c.what) != "a base that is not registered") reg.add<Dial>("Dial");
        reg.add<Mark>("Mark");
        reg.enumeration<Needle>("Needle", {{"Up", 0}, {"Down", 1}});
        std::string msg = errorOf([&] { c.second(reg); });
        // An empty message means nothing was thrown, so the registration was wrongly accepted.
        ASSERT_FALSE(msg.empty()) << c.what;
        for (auto& n : c.named) EXPECT_NE(msg.find(n), std::string::npos) << c.what << ": " << msg;
        // What was registered first is still what both lookups give.
        if (const TypeInfo* t = reg.find("Dial")) {
            // Matters most where Gauge was offered as "Dial": the name must still lead to Dial.
            // The case without Dial skips this block.
            EXPECT_EQ(t->type, std::type_index(typeid(Dial))) << c.what;
            EXPECT_EQ(reg.find<Dial>(), t) << c.what;
        }
        // Neither "Tick" nor "Pointer" may have replaced the first name.
        EXPECT_EQ(reg.record(typeid(Mark))->name, "Mark") << c.what;
        EXPECT_EQ(reg.enumeration(typeid(Needle))->name, "Needle") << c.what;
    }
}

// Has a member of each kind the limits treat differently: text, a number, a vector and a list. It
// has no describe(), so the test adds the fields through the builder.
struct Meter : Component {
    std::string caption;
    float level = 0;
    Vec3 offset{0};
    std::vector<int> marks;
    void Reset() {}
};

TEST(Registry, ARangeOrCountIsKeptOnItsFieldOrRefusedWhereItCannotApply) {
    Registry ok;
    // A limit applies to the field named just before it: 0 to 5 goes to level, while 1 to 9 and
    // the count of 3 go to marks. On a list of numbers, a range and a count can stand together.
    ok.type<Meter>("Meter")
        .field("level", &Meter::level)
        .range(0, 5)
        .field("marks", &Meter::marks)
        .range(1, 9)
        .maxCount(3);
    const TypeInfo* m = ok.find("Meter");
    EXPECT_EQ(m->field("level")->limits.max, 5);
    EXPECT_EQ(m->field("marks")->limits.min, 1);
    EXPECT_EQ(m->field("marks")->limits.maxCount, 3u);

    struct Case {
        const char* what;
        // The generic lambdas below receive the builder by reference, so their calls act on the
        // type registered in the loop.
        std::function<void(TypeBuilder<Meter>&)> bound;
        const char* says;
    } cases[] = {
        {"a range on a field of text", [](auto& b) { b.field("caption", &Meter::caption).range(0, 1); },
         "holds no numbers"},
        {"an empty range", [](auto& b) { b.field("level", &Meter::level).range(2, 1); },
         "is empty or not finite"},
        {"an unbounded range",
         [](auto& b) { b.field("offset", &Meter::offset).range(0, std::numeric_limits<double>::infinity()); },
         "is empty or not finite"},
        {"a range after an operation",
         [](auto& b) { b.field("level", &Meter::level).op("Reset", &Meter::Reset).range(0, 1); },
         "follows no field"},
        {"a count on a field that is no list", [](auto& b) { b.field("level", &Meter::level).maxCount(2); },
         "is not a list"},
    };
    for (auto& c : cases) {
        Registry reg;
        // Made outside errorOf(), so that an error from registering the type itself cannot pass
        // for the one expected from the limit.
        auto b = reg.type<Meter>("Meter");
        std::string msg = errorOf([&] { c.bound(b); });
        // Also fails when nothing was thrown, since an empty message contains none of the expected
        // texts.
        EXPECT_NE(msg.find(c.says), std::string::npos) << c.what << ": " << msg;
        EXPECT_NE(msg.find("'Meter'"), std::string::npos) << c.what << ": " << msg;
    }
}

}  // namespace
