#include "devtable/parse.h"

#include "devtable/json_fields.h"

namespace devtable {
namespace {

using detail::Json;
using detail::JsonFields;

base::Result<Json> decode(std::string_view bytes) {
  try {
    return Json::parse(bytes);
  } catch (const Json::exception& e) {
    // The library prefixes its texts with an id such as
    // "[json.exception.parse_error.101] "; the rest is what a user can use.
    std::string_view text = e.what();
    if (auto end = text.find("] "); text.starts_with("[") && end != std::string_view::npos) {
      text.remove_prefix(end + 2);
    }
    return base::Error("json: " + std::string(text));
  }
}

base::Result<Text> text(const JsonFields& fields, std::string_view zh, std::string_view en) {
  // Each TRY on its own line: leaving a braced initializer half made would
  // skip the destructor of the member already built.
  std::string zhText = TRY(fields.String(zh));
  std::string enText = TRY(fields.String(en));
  return Text{std::move(zhText), std::move(enText)};
}

base::Result<Color> color(const Json& value, const std::string& where) {
  JsonFields fields = TRY(JsonFields::Of(value, where));
  Color c;
  c.back = TRY(fields.String("BackColor"));
  c.front = TRY(fields.String("FrontColor"));
  c.backName = TRY(text(fields, "BackColorText", "BackColorText_en"));
  c.frontName = TRY(text(fields, "FrontColorText", "FrontColorText_en"));
  return c;
}

// Each group names product types and the colour variants they all share; a
// product type in several groups collects the variants of each.
base::Status readImages(const JsonFields& top, Table& table) {
  return top.Each("Images", [&](const Json& group, const std::string& where) -> base::Status {
    JsonFields fields = TRY(JsonFields::Of(group, where));
    std::vector<std::string> types;
    TRY(fields.Each("SupportTypes", [&](const Json& support, const std::string& at) -> base::Status {
      JsonFields supportFields = TRY(JsonFields::Of(support, at));
      types.push_back(TRY(supportFields.String("ProductType")));
      return base::Ok();
    }));
    std::vector<Color> colors;
    TRY(fields.Each("imgs", [&](const Json& img, const std::string& at) -> base::Status {
      colors.push_back(TRY(color(img, at)));
      return base::Ok();
    }));
    for (const std::string& type : types) {
      std::vector<Color>& list = table.colors[type];
      list.insert(list.end(), colors.begin(), colors.end());
    }
    return base::Ok();
  });
}

// Release date and screen size; a later entry for the same product type
// overwrites them.
base::Status readDevices(const JsonFields& top, Table& table) {
  return top.Each("devices", [&](const Json& entry, const std::string& where) -> base::Status {
    JsonFields fields = TRY(JsonFields::Of(entry, where));
    std::string type = TRY(fields.String("ProductType"));
    Text released = TRY(text(fields, "ReleaseDate", "ReleaseDate_en"));
    Text screen = TRY(text(fields, "ScreenSize", "ScreenSize_en"));
    Model& model = table.models[type];
    model.ReleaseDate = std::move(released);
    model.ScreenSize = std::move(screen);
    return base::Ok();
  });
}

// Chip data merges into the same Model as the release data, whichever array
// names the product type first.
base::Status readCpus(const JsonFields& top, Table& table) {
  return top.Each("cpus", [&](const Json& entry, const std::string& where) -> base::Status {
    JsonFields fields = TRY(JsonFields::Of(entry, where));
    std::string type = TRY(fields.String("productType"));
    Text chip = TRY(text(fields, "displayName", "displayName_en"));
    std::string cores = TRY(fields.String("coreCount"));
    std::string rate = TRY(fields.String("rate"));
    std::string resolution = TRY(fields.String("resolution"));
    Model& model = table.models[type];
    model.Chip = std::move(chip);
    model.Cores = std::move(cores);
    model.Frequency = std::move(rate);
    model.Resolution = std::move(resolution);
    return base::Ok();
  });
}

// The member is spelled "batfacotry" in the files in circulation; that is
// the only spelling read.
base::Status readBatteries(const JsonFields& top, Table& table) {
  return top.Each("batfacotry", [&](const Json& entry, const std::string& where) -> base::Status {
    JsonFields fields = TRY(JsonFields::Of(entry, where));
    std::string prefix = TRY(fields.String("Prefix"));
    Text maker = TRY(text(fields, "Cn", "En"));
    if (!prefix.empty()) table.batteries[prefix] = std::move(maker);
    return base::Ok();
  });
}

}  // namespace

base::Result<Table> Parse(std::string_view bytes) {
  Json doc = TRY(decode(bytes));
  JsonFields top = TRY(JsonFields::Of(doc, ""));
  Table table;
  table.Version = TRY(top.String("version"));
  TRY(readImages(top, table));
  TRY(readDevices(top, table));
  TRY(readCpus(top, table));
  TRY(readBatteries(top, table));
  if (table.colors.empty() && table.models.empty()) {
    return base::Error("devtable: no devices in the table");
  }
  return table;
}

}  // namespace devtable
