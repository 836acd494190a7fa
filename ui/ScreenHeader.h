#pragma once
#include <string>

#include "engine/Button.h"
#include "engine/Node.h"
#include "engine/Text.h"

// The header a full-screen page wears at its top (the match setup screens,
// the friends page): title, back button and coin balance. Returns the title;
// `back` and `coins` get the button and the balance's text.
namespace ScreenHeader {
engine::Text* Create(engine::Node* screen, const std::string& title, engine::Button*& back, engine::Text*& coins);
}
