/*
 * Keeps descriptions of classes and enums, keyed by C++ type and by name, and uses them to fill
 * objects from JSON and to remap handles in copied components. Registration starts in Begin, which
 * hands out a ClassInfo that the detail functions then fill with fields, aliases and operations.
 * Inherit copies from a base at the moment it is called, so the base must be complete by then.
 * Loading goes through ReadFields, which turns each JSON member into a read at a byte offset
 * inside the object. Constructing the registry also installs the hook that leads copied components
 * to VisitFieldRefs.
 */
#include "engine/data/registry.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/type_name.h"

namespace engine::data {

namespace {

// Instantiate's hook: remaps the handles in a copied component's registered fields.
void VisitRegisteredComponent(engine::Component& component, RefRemapper& remap) {
    // typeid on the reference gives the component's dynamic type, and the lookup is exact: a class
    // that was not registered itself is skipped here even if its base was.
    const ClassInfo* info = TypeRegistry::Get().FindClass(std::type_index(typeid(component)));
    if (!info || !info->holdsRefs || !info->cast) return;
    // Field offsets count from the start of the registered class, which need not be the address of
    // its Component part, so the pointer goes through the class's own cast first.
    if (void* self = info->cast(&component)) VisitFieldRefs(*info, self, remap);
}

// "engine::data::Foo<int>" -> "Foo<int>": the last name outside template arguments.
std::string ShortName(const std::string& name) {
    int depth = 0;
    std::size_t start = 0;
    // Writing the bound as i + 1 < size keeps name[i + 1] in range and also copes with an empty
    // name, where size() - 1 would wrap around. For "a::Foo<b::Bar>" the inner "::" is met at
    // depth 1, so start stays 3 and the result is "Foo<b::Bar>".
    for (std::size_t i = 0; i + 1 < name.size(); ++i) {
        if (name[i] == '<') ++depth;
        if (name[i] == '>') --depth;
        if (depth == 0 && name[i] == ':' && name[i + 1] == ':') start = i + 2;
    }
    return name.substr(start);
}

}  // namespace

namespace detail {
// Only logs: the registration that reported the problem carries on or returns by its own choice.
void ReportRegistrationError(const std::string& message) {
    Log::Error("content", message);
}

// Registering the same old name twice keeps the later target. The target is not looked up here, so
// an alias may be added before its field.
void AddAlias(ClassInfo& info, std::string_view oldName, std::string_view name) {
    info.aliases[std::string(oldName)] = std::string(name);
}

void AddField(ClassInfo& info, std::string_view name, std::ptrdiff_t offset, const FieldType& type,
              const FieldLimit* limit) {
    // "type" names the class in component entries and asset files, "enabled" sets a
    // component's flag: a file cannot set a field of either name (the loader would read the
    // class name into it). Said loudly, once, at registration; the field stays registered so
    // code that reads it directly keeps working until it is renamed.
    const bool component = info.kind == ClassKind::Component;
    if ((component || info.kind == ClassKind::Asset) &&
        (name == "type" || (component && name == "enabled"))) {
        ReportRegistrationError(info.name + ": a field cannot be named \"" + std::string(name) +
                                "\" (files use that member themselves); rename it");
    }
    FieldInfo field;
    field.name = std::string(name);
    field.kind = type.kind();
    field.offset = offset;
    field.readValue = type.read;
    field.visitValue = type.visit;
    if (type.visit) info.holdsRefs = true;
    if (limit) {
        // A range on a field without numbers is a slip of the registration: said once, and
        // the field reads without the limit.
        if (limit->HasRange() && !type.numbers) {
            ReportRegistrationError(info.name + "." + field.name +
                                    ": a range limit needs a field of numbers");
        } else {
            field.limit = *limit;
            // The plain reader ignores the limit it is passed, so a stored limit takes effect only
            // together with this reader.
            field.readValue = type.readLimited;
        }
    }
    // A field of the same name is replaced where it stands, which keeps names unique and the
    // reading order unchanged.
    for (FieldInfo& f : info.fields) {
        if (f.name == field.name) {
            f = std::move(field);
            return;
        }
    }
    info.fields.push_back(std::move(field));
}

void AddOperation(ClassInfo& info, std::string_view name, const OperationCall& call,
                  const ArgumentType* argument) {
    OperationInfo op;
    op.name = std::string(name);
    op.call = call;
    // Without an argument the parameter stays empty and readArgument stays null, which is how an
    // operation that takes nothing is told apart.
    if (argument) {
        op.parameter = argument->type();
        op.parameterKind = argument->kind();
        op.readArgument = argument->read;
    }
    for (OperationInfo& existing : info.operations) {
        if (existing.name == op.name) {
            existing = std::move(op);
            return;
        }
    }
    info.operations.push_back(std::move(op));
}

// Merges a copy of the base's registration into info. Whatever is added to the base afterwards
// does not reach this class.
void Inherit(ClassInfo& info, std::type_index baseType, std::ptrdiff_t at) {
    const ClassInfo* base = TypeRegistry::Get().FindClass(baseType);
    if (!base) {
        ReportRegistrationError(info.name +
                                " inherits from an unregistered class; register the base first");
        return;
    }
    // The base's fields and checks lie where the base lies within this class.
    std::vector<FieldInfo> fields;
    for (const FieldInfo& f : base->fields) {
        fields.push_back(f);
        // A field 8 bytes into a base that itself lies 16 bytes into this class ends up at offset
        // 24.
        fields.back().offset += at;
    }
    // Inherited fields come first; a field of the same name registered here overrides.
    for (FieldInfo& own : info.fields) {
        auto same = [&own](const FieldInfo& f) { return f.name == own.name; };
        fields.erase(std::remove_if(fields.begin(), fields.end(), same), fields.end());
        fields.push_back(std::move(own));
    }
    info.fields = std::move(fields);
    info.holdsRefs = info.holdsRefs || base->holdsRefs;
    // emplace leaves an existing key alone, so an alias registered on this class wins over the
    // base's.
    for (const auto& [oldName, name] : base->aliases) info.aliases.emplace(oldName, name);
    std::vector<CheckInfo> checks;
    for (const CheckInfo& check : base->checks) {
        checks.push_back(check);
        checks.back().offset += at;
    }
    checks.insert(checks.end(), info.checks.begin(), info.checks.end());
    info.checks = std::move(checks);
    // Operations need no offset, because the stored call finds its class with a dynamic_cast on
    // the target. One already registered here under the same name is kept.
    for (const OperationInfo& op : base->operations) {
        if (!info.FindOperation(op.name)) info.operations.push_back(op);
    }
}

// Words a range for error messages. At least one bound is expected to be finite, as HasRange
// requires; an infinite one is left out of the text.
std::string LimitText(bool integral, bool one, double lo, double hi) {
    auto number = [](double v) {
        char text[32];
        // Whole numbers are printed in full, so 1e7 reads "10000000" where %g would give "1e+07".
        // The 1e15 bound keeps the digits well within the buffer; 0.5 takes the other branch.
        if (v == std::floor(v) && std::fabs(v) < 1e15) {
            std::snprintf(text, sizeof text, "%.0f", v);
        } else {
            std::snprintf(text, sizeof text, "%g", v);
        }
        return std::string(text);
    };
    std::string what =
        one ? (integral ? "an integer" : "a number") : (integral ? "integers" : "numbers");
    if (lo == -std::numeric_limits<double>::infinity()) return what + " up to " + number(hi);
    if (hi == std::numeric_limits<double>::infinity()) return what + " from " + number(lo) + " up";
    return what + " from " + number(lo) + " to " + number(hi);
}
}  // namespace detail

// A current field name wins over an alias spelled the same. An alias is followed for one step
// only: its target must be a field name, not another alias. The pointer refers into the fields
// vector, so registering more fields can invalidate it.
const FieldInfo* ClassInfo::FindField(std::string_view fieldName) const {
    for (const FieldInfo& f : fields) {
        if (f.name == fieldName) return &f;
    }
    auto alias = aliases.find(fieldName);
    if (alias == aliases.end()) return nullptr;
    for (const FieldInfo& f : fields) {
        if (f.name == alias->second) return &f;
    }
    return nullptr;
}

const OperationInfo* ClassInfo::FindOperation(std::string_view operationName) const {
    for (const OperationInfo& op : operations) {
        if (op.name == operationName) return &op;
    }
    return nullptr;
}

TypeRegistry::TypeRegistry() {
    engine::detail::SetRegisteredRefVisitor(&VisitRegisteredComponent);
}

TypeRegistry& TypeRegistry::Get() {
    // Built on the first call, exactly once even when threads race for it. The reference visitor
    // is installed at that same moment.
    static TypeRegistry registry;
    return registry;
}

// byType_ owns each ClassInfo on the heap and byName_ merely points to it, so the returned
// reference survives later insertions into either map.
ClassInfo& TypeRegistry::Begin(std::string_view nameText, ClassKind kind, std::type_index type) {
    const std::string name(nameText);
    ClassInfo* info = nullptr;
    auto it = byType_.find(type);
    if (it != byType_.end()) {
        info = it->second.get();
        auto named = byName_.find(info->name);
        // The old name is dropped only while it still leads to this class; another class may have
        // taken it over since.
        if (named != byName_.end() && named->second == info) byName_.erase(named);
        *info = ClassInfo(name, kind, type);  // registering again starts afresh
    } else {
        auto fresh = std::make_unique<ClassInfo>(name, kind, type);
        info = fresh.get();
        byType_.emplace(type, std::move(fresh));
    }
    auto named = byName_.find(name);
    // The later class takes the name, while the earlier one can still be found by its C++ type.
    if (named != byName_.end() && named->second != info) {
        detail::ReportRegistrationError("Two classes are registered as \"" + name +
                                        "\"; files now get the later one");
    }
    byName_[name] = info;
    return *info;
}

const ClassInfo* TypeRegistry::FindClass(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const ClassInfo* TypeRegistry::FindClass(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second.get();
}

const EnumInfo* TypeRegistry::FindEnum(std::type_index type) const {
    auto it = enums_.find(type);
    return it == enums_.end() ? nullptr : &it->second;
}

std::vector<const ClassInfo*> TypeRegistry::Classes() const {
    std::vector<const ClassInfo*> out;
    // Walking the name map gives the sorted order; a class whose name was taken by another is not
    // in it.
    for (const auto& [name, info] : byName_) out.push_back(info);
    return out;
}

std::string TypeRegistry::NameOf(std::type_index type) const {
    if (const ClassInfo* info = FindClass(type)) return info->name;
    if (const EnumInfo* info = FindEnum(type)) return info->name;
    const std::string name = TypeNameOf(type);
    // Standard library names are kept whole, so a std::vector does not turn into a bare "vector".
    // The second test also catches names that mention an internal std::__ namespace further in,
    // such as in a template argument.
    if (name.rfind("std::", 0) == 0 || name.find("std::__") != std::string::npos) return name;
    return ShortName(name);
}

bool ReadFields(const ClassInfo& info, const nlohmann::json& object, void* self,
                LoadContext& context, std::initializer_list<std::string_view> reserved) {
    bool ok = true;
    // The first pass goes by registered field, so values are read in registration order whatever
    // the order in the file. A field the file leaves out keeps its value.
    for (const FieldInfo& field : info.fields) {
        auto it = object.find(field.name);
        std::string key = field.name;
        if (it == object.end()) {
            for (const auto& [oldName, name] : info.aliases) {
                if (name != field.name) continue;
                it = object.find(oldName);
                if (it != object.end()) {
                    // Remembering the name actually found makes messages point at the member as
                    // the file spells it.
                    key = oldName;
                    break;
                }
            }
        }
        if (it == object.end()) continue;
        LoadContext::Enter at(context, key);
        // The read stands left of && so that it still runs after an earlier field has failed.
        ok = field.Read(*it, self, context) && ok;
    }
    // The second pass goes by file member and only warns. It calls key(), which nlohmann::json
    // allows for objects alone.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string& key = it.key();
        bool isReserved = false;
        for (std::string_view r : reserved) isReserved = isReserved || key == r;
        if (isReserved) continue;
        const FieldInfo* field = info.FindField(key);
        if (!field) {
            LoadContext::Enter at(context, key);
            context.Warning("unknown field \"" + key + "\" of " + info.name);
        } else if (field->name != key && object.contains(field->name)) {
            LoadContext::Enter at(context, key);
            context.Warning("\"" + key + "\" is an old name of \"" + field->name +
                            "\", which is also given; \"" + key + "\" is ignored");
        }
    }
    // Checks run even if a field failed to read, so they may see values left from before. What
    // they report goes to the context and does not change the result.
    for (const auto& check : info.checks) check(self, context);
    return ok;
}

void VisitFieldRefs(const ClassInfo& info, void* self, RefRemapper& remap) {
    // Fields whose type holds no handles have a null visitor and are passed over.
    for (const FieldInfo& field : info.fields) {
        field.VisitRefs(self, remap);
    }
}

void RegisterEngineTypes(TypeRegistry& registry) {
    // Each builder writes straight into the registry's ClassInfo, so the temporaries can be
    // dropped once the chain ends.
    registry.Object<GameObject>("GameObject").Operation("SetActive", &GameObject::SetActive);
    registry.Component<engine::Component>("Component")
        .Operation("SetEnabled", &engine::Component::SetEnabled);
}

}  // namespace engine::data
