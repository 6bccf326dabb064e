#include "CharacterTables.h"

#include <algorithm>

namespace mox::profiles {
namespace {

template <typename Key>
const CharacterTable* FindBy(const Key CharacterTable::*field, Key key) {
    const auto tables = CharacterTables();
    const auto found = std::ranges::find(tables, key, field);
    return found == tables.end() ? nullptr : &*found;
}

}  // namespace

const CharacterTable* FindCharacterTable(std::string_view encoding) {
    return FindBy(&CharacterTable::encoding, encoding);
}

const CharacterTable* FindCharacterTableOfCodePage(unsigned codePage) {
    return FindBy(&CharacterTable::codePage, codePage);
}

}  // namespace mox::profiles
