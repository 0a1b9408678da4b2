// The device table's texts in the form of the report's language. The table
// carries English and Chinese texts only, the English ones in American form
// ("9/12/2017", "6.1 inches", "A16 Hexa"); these functions read the English
// form and write it as the language writes it, and fall back to the table's
// own text where the English form is not one they know.
#pragma once

#include <string>
#include <string_view>

#include "devtable/text.h"

namespace inspect {

// A release date: "9/12/2017", "12.09.2017", "2017年9月12日".
std::string ReleaseDateText(const devtable::Text& date, std::string_view lang);

// A screen size: "6.1 inches", "6,1 Zoll", "6.1 英寸".
std::string ScreenSizeText(const devtable::Text& size, std::string_view lang);

// A chip with its cores: "A16 Hexa", "A16 Sechskern", "A16 六核".
std::string ChipText(const devtable::Text& chip, std::string_view lang);

}  // namespace inspect
