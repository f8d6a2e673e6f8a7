#include "screen/edit_field.h"

void EditField(Screen&, int, int, int, std::string&, int, int, KeyCode&, int, int) {}
