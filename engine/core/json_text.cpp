#include "engine/core/json_text.hpp"

#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

namespace {

using Json = nlohmann::json;

// JSON pointer escaping of one key ("~" as "~0", "/" as "~1").
std::string escapeKey(const std::string& k) {
    std::string out;
    for (char c : k) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

// Builds the document as the parser reads it and knows, at every moment, the pointer of the value being
// read, so an error can say where it is.
class Builder final : public nlohmann::json_sax<Json> {
  public:
    explicit Builder(Json& root) : root_(root) {}

    bool null() override { return put(Json(nullptr)); }
    bool boolean(bool v) override { return put(Json(v)); }
    bool number_integer(number_integer_t v) override { return put(Json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return put(Json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return put(Json(v)); }
    bool string(string_t& v) override { return put(Json(std::move(v))); }
    bool binary(binary_t& v) override { return put(Json::binary(std::move(v))); }
    bool start_object(std::size_t) override { return open(Json::object()); }
    bool key(string_t& k) override {
        frames_.back().key = std::move(k);
        frames_.back().keyRead = true;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string& token, const nlohmann::json::exception& e) override {
        error_.pointer = pointer();
        if (e.id == 406) {  // a number literal past what a double holds
            std::string shown = token.size() > 40 ? token.substr(0, 40) + "..." : token;
            error_.reason = "the number " + shown + " is out of range";
        } else {
            error_.reason = std::string("invalid JSON: ") + e.what();
        }
        return false;
    }

    const JsonTextError& error() const { return error_; }

  private:
    struct Frame {
        Json* container;
        std::string key;       // objects: the key of the value being read
        bool keyRead = false;  // objects: a key waits for its value
        size_t count = 0;      // arrays: elements read
    };

    // Places a finished value (or an opened container) where the parser is.
    Json* place(Json&& v) {
        if (frames_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Frame& f = frames_.back();
        if (f.container->is_array()) {
            ++f.count;
            f.container->push_back(std::move(v));
            return &f.container->back();
        }
        f.keyRead = false;
        Json& slot = (*f.container)[f.key];
        slot = std::move(v);
        return &slot;
    }
    bool put(Json&& v) {
        place(std::move(v));
        return true;
    }
    bool open(Json&& container) {
        Json* c = place(std::move(container));
        frames_.push_back({c, {}, false, 0});
        return true;
    }
    bool close() {
        frames_.pop_back();
        return true;
    }
    // Where the parser is: each open container's child on the way down, then the value being read.
    std::string pointer() const {
        std::string p;
        for (size_t i = 0; i < frames_.size(); ++i) {
            const Frame& f = frames_[i];
            const bool innermost = i + 1 == frames_.size();
            if (f.container->is_array())
                p += "/" + std::to_string(innermost ? f.count : f.count - 1);
            else if (!innermost || f.keyRead)
                p += "/" + escapeKey(f.key);
        }
        return p;
    }

    Json& root_;
    std::vector<Frame> frames_;
    JsonTextError error_;
};

}  // namespace

bool parseJsonText(std::string_view text, nlohmann::json& out, JsonTextError& err) {
    Json doc;
    Builder builder(doc);
    bool ok = false;
    try {
        ok = Json::sax_parse(text, &builder);
    } catch (const Json::exception& e) {  // the parser reports through the builder; this is a last guard
        err = {"", std::string("invalid JSON: ") + e.what()};
        out = nullptr;
        return false;
    }
    if (!ok) {
        err = builder.error();
        out = nullptr;
        return false;
    }
    out = std::move(doc);
    return true;
}

}  // namespace engine
