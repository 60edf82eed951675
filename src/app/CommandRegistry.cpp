/*
 * Keeps commands by id and answers for them: a query looks the id up with Find, then consults the
 * entry's optional functions, so a new registration takes effect at the next call.
 */
#include "app/CommandRegistry.h"

namespace ztr {

void CommandRegistry::AddCommand(CommandId id, std::wstring name, std::function<bool()> enabled,
                                 std::function<void()> execute, std::function<bool()> checked) {
    entries[id] = Command{std::move(name), std::move(enabled), std::move(execute), std::move(checked)};
}

void CommandRegistry::AddCommand(CommandId id, std::wstring name, std::function<void()> execute) {
    // Copies the standard predicate as it stands now. A later SetStandardPredicate changes
    // StandardAllows but not commands already added, so it has to come first.
    AddCommand(id, std::move(name), standardPredicate, std::move(execute));
}

const Command* CommandRegistry::Find(CommandId id) const {
    auto it = entries.find(id);
    return it == entries.end() ? nullptr : &it->second;
}

bool CommandRegistry::IsEnabled(CommandId id) const {
    const Command* command = Find(id);
    if (command == nullptr) return false;
    return !command->enabled || command->enabled();
}

bool CommandRegistry::IsChecked(CommandId id) const {
    const Command* command = Find(id);
    return command != nullptr && command->checked && command->checked();
}

bool CommandRegistry::Execute(CommandId id) const {
    const Command* command = Find(id);
    if (command == nullptr || !command->execute) return false;
    // Asked again at the moment of running, whatever IsEnabled said earlier.
    if (command->enabled && !command->enabled()) return false;
    // A copy: the action may re-register commands and invalidate the entry.
    std::function<void()> action = command->execute;
    action();
    return true;
}

} // namespace ztr
