// Commands as data: an id maps to a name, an enable predicate and an action.
#pragma once

#include "app/CommandId.h"

#include <functional>
#include <string>
#include <unordered_map>

namespace ztr {

struct Command {
    std::wstring name;
    std::function<bool()> enabled; // empty: always enabled
    std::function<void()> execute;
    std::function<bool()> checked; // empty: the item never carries a check mark
};

class CommandRegistry {
public:
    // The predicate used by the AddCommand overload without one.
    void SetStandardPredicate(std::function<bool()> predicate) { standardPredicate = std::move(predicate); }

    // Registering an id again replaces the earlier entry.
    void AddCommand(CommandId id, std::wstring name, std::function<bool()> enabled, std::function<void()> execute,
                    std::function<bool()> checked = {});
    void AddCommand(CommandId id, std::wstring name, std::function<void()> execute);

    bool IsEnabled(CommandId id) const;
    // False for unknown commands and for those without a check rule.
    bool IsChecked(CommandId id) const;
    // The standard predicate alone: whether anything may run now (a submenu opens only then).
    bool StandardAllows() const { return !standardPredicate || standardPredicate(); }
    // False, without side effects, for unknown, disabled or action-less commands.
    bool Execute(CommandId id) const;

    const Command* Find(CommandId id) const;
    std::size_t Count() const { return entries.size(); }

private:
    std::unordered_map<CommandId, Command> entries;
    std::function<bool()> standardPredicate;
};

} // namespace ztr
