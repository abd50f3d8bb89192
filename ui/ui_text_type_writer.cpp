/*
 * Reveals a text by growing a string from a stored copy of it, one character per wait. The running
 * flag decides whether Play starts the routine or ends it with the full text shown.
 */
#include "ui/ui_text_type_writer.hpp"

#include "engine/core/registration.hpp"

void UITextTypeWriter::awake() {
    txt = engine::Ref<engine::Text>(getComponent<engine::Text>());
    if (txt) txt->setText("");
}

void UITextTypeWriter::onEnable() { Play(); }

void UITextTypeWriter::Play() {
    txt = engine::Ref<engine::Text>(getComponent<engine::Text>());
    if (!txt) {
        runtime().log().error("UITextTypeWriter " + name() + ": no Text on the object");
        return;
    }
    txt->setText("");
    story = defaultText;
    if (!running) {
        startRoutine(PlayText());
        return;
    }
    // The stopped routine never reaches its own reset of running, so the flag is cleared below;
    // left set, it would make the next Play skip the typing again.
    stopAllRoutines();
    txt->setText(defaultText);
    running = false;
}

engine::Routine UITextTypeWriter::PlayText() {
    running = true;
    std::string typed;
    for (char c : story) {
        typed.push_back(c);
        if (txt) txt->setText(typed);
        co_await engine::seconds(0.001);
    }
    running = false;
}

void UITextTypeWriter::describe(engine::TypeBuilder<UITextTypeWriter>& b) {
    GW_FIELD(b, defaultText);
    b.op("Play", &UITextTypeWriter::Play);
}
