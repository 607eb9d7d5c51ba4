#pragma once
// How the template library's value types are written in content files.
//
//   TVariable   {"name": "Level", "type": "Int", "int": 1} — "type" by name or number;
//               the value members "bool", "float", "int", "string" default to false, 0, 0, ""
//   SaveData    {"saves": [TVariable, ...]} — the designer's default record of a GameData
//
// Included by registration code only (it brings in nlohmann/json).

#include <memory>

#include "engine/data/codecs.h"
#include "template/core/tvariable.h"
#include "template/managers/save_data.h"

namespace engine::data {

template <>
struct FieldCodec<TVariable> {
    static bool Read(const nlohmann::json& j, TVariable& out, LoadContext& context) {
        if (!j.is_object()) return context.Expected("a variable object", j);
        TVariable v;
        v.stringValue = std::string();
        bool ok = true;
        auto member = [&](const char* name, auto& field) {
            auto it = j.find(name);
            if (it == j.end()) return;
            LoadContext::Enter enter(context, name);
            using F = std::decay_t<decltype(field)>;
            ok = FieldCodec<F>::Read(*it, field, context) && ok;
        };
        member("name", v.name);
        member("type", v.type);
        member("bool", v.boolValue);
        member("float", v.floatValue);
        member("int", v.intValue);
        std::string text;
        if (j.contains("string")) {
            member("string", text);
            v.stringValue = text;
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            if (key != "name" && key != "type" && key != "bool" && key != "float" && key != "int" &&
                key != "string") {
                LoadContext::Enter enter(context, key);
                context.Warning("unknown member of a variable");
            }
        }
        if (ok) out = std::move(v);
        return ok;
    }
    static std::string Kind() { return "TVariable"; }
};

template <>
struct FieldCodec<std::shared_ptr<Quorrin::Managers::SaveData>> {
    static bool Read(const nlohmann::json& j, std::shared_ptr<Quorrin::Managers::SaveData>& out,
                     LoadContext& context) {
        if (!j.is_object()) return context.Expected("a record object with \"saves\"", j);
        auto saves = j.find("saves");
        if (saves == j.end()) {
            LoadContext::Enter enter(context, "saves");
            return context.ExpectedMissing("a list of variables");
        }
        auto record = std::make_shared<Quorrin::Managers::SaveData>();
        LoadContext::Enter enter(context, "saves");
        if (!FieldCodec<std::vector<TVariable>>::Read(*saves, record->saves, context)) return false;
        out = std::move(record);
        return true;
    }
    static std::string Kind() { return "SaveData"; }
};

}  // namespace engine::data
