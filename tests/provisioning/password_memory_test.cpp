// No copy of a password stays in memory once it is gone: not in the connection's settings, which are copied and moved
// about (into a connection, a watch thread, a look at a wait), nor in a string a Secret takes. Needs no server.

#include "provisioning/connection/connection.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>

namespace bolvexa {
namespace {

// Short enough to live inside the string object itself, so its bytes stay in the settings' own storage.
constexpr std::string_view kPassword = "Qz8#Wv!kJ-7pLx";
// Long enough for a buffer of its own.
constexpr std::string_view kLongPassword = "a password long enough to need a buffer of its own";

// Whether any four bytes of the password in a row are still in the storage.
bool holdsPartOf(std::span<const std::byte> storage, std::string_view password) {
    const std::string_view stored(reinterpret_cast<const char*>(storage.data()), storage.size());
    for (std::size_t at = 0; at + 4 <= password.size(); ++at) {
        if (stored.find(password.substr(at, 4)) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

// Storage for one ConnectionSettings, whose bytes the test reads after the settings did with them what they do.
struct SettingsStorage {
    alignas(ConnectionSettings) std::byte bytes[sizeof(ConnectionSettings)];

    ConnectionSettings& settings() { return *std::launder(reinterpret_cast<ConnectionSettings*>(bytes)); }
    bool holdsPartOf(std::string_view password) const { return bolvexa::holdsPartOf(bytes, password); }
};

TEST(ConnectionSettings, NoCopyOfThePasswordStaysBehindWhenItIsDestroyedAssignedOverOrMovedFrom) {
    struct Case {
        const char* name;
        // Does to the settings in the storage what the case says; false where they are gone afterwards.
        std::function<bool(ConnectionSettings&)> act;
    };
    const Case cases[] = {
        {"destroyed",
         [](ConnectionSettings& settings) {
             settings.~ConnectionSettings();
             return false;
         }},
        {"assigned over by a copy",
         [](ConnectionSettings& settings) {
             ConnectionSettings other;
             other.password = "x";
             settings = other;
             EXPECT_EQ(settings.password, "x");
             return true;
         }},
        {"assigned over by a move from settings with a long password",
         [](ConnectionSettings& settings) {
             ConnectionSettings other;
             other.password = kLongPassword;
             settings = std::move(other);
             EXPECT_EQ(settings.password, kLongPassword);
             return true;
         }},
        {"moved into new settings",
         [](ConnectionSettings& settings) {
             const ConnectionSettings taken(std::move(settings));
             EXPECT_EQ(taken.password, kPassword);
             EXPECT_EQ(taken.user, "root");
             return true;
         }},
        {"moved into other settings",
         [](ConnectionSettings& settings) {
             ConnectionSettings taker;
             taker = std::move(settings);
             EXPECT_EQ(taker.password, kPassword);
             return true;
         }},
        {"copied, and the copy destroyed",
         [](ConnectionSettings& settings) {
             SettingsStorage copy;
             new (copy.bytes) ConnectionSettings(settings);
             EXPECT_EQ(copy.settings().password, kPassword);
             copy.settings().~ConnectionSettings();
             EXPECT_FALSE(copy.holdsPartOf(kPassword));
             settings.~ConnectionSettings();
             return false;
         }},
    };
    for (const auto& [name, act] : cases) {
        SettingsStorage storage;
        new (storage.bytes) ConnectionSettings;
        storage.settings().user = "root";
        storage.settings().password = kPassword;
        ASSERT_TRUE(storage.holdsPartOf(kPassword)) << name; // the look finds a password where there is one
        const bool alive = act(storage.settings());
        EXPECT_FALSE(storage.holdsPartOf(kPassword)) << name;
        if (alive) {
            storage.settings().~ConnectionSettings();
        }
    }
}

TEST(Secret, TakesTheBytesOfAStringMovedIntoItWithoutLeavingThemBehind) {
    alignas(std::string) std::byte storage[sizeof(std::string)];
    std::string& text = *new (storage) std::string(kPassword);
    ASSERT_TRUE(holdsPartOf(storage, kPassword));
    const Secret secret(std::move(text));
    EXPECT_EQ(secret.view(), kPassword);
    EXPECT_FALSE(holdsPartOf(storage, kPassword));
    std::destroy_at(&text);
}

} // namespace
} // namespace bolvexa
