#include "ClientApp.h"

#include "ads/AdManager.h"
#include "analytics/AnalyticsManager.h"
#include "arena/ArenaGame.h"
#include "arena/DefaultMapScenery.h"
#include "arena/FrostPyramidBuilder.h"
#include "arena/GlacierCanyonBuilder.h"
#include "arena/components/ArenaCharacter.h"
#include "arena/components/ComponentFactory.h"
#include "arena/components/HealthBar3D.h"
#include "audio/AudioManager.h"
#include "engine/SceneTree.h"
#include "engine/os/HeapTuning.h"
#include "lobby/MainMenu.h"
#include "lobby/MapPreview.h"
#include "lobby/MatchPrepModal.h"
#include "network/NetworkManager.h"
#include "network/ServerAddress.h"
#include "notifications/NotificationManager.h"
#include "signin/AuthScreen.h"
#include "ui/LocaleManager.h"

#include <QWidget>
#include <QtGlobal>

namespace {

// The country lookup's service is a setting: KELVORA_COUNTRY_LOOKUP_URL names another one, and an
// empty value turns the lookup off (tests and machines without outside access).
LocaleManager::Settings locale_settings()
{
    LocaleManager::Settings settings;
    if (qEnvironmentVariableIsSet("KELVORA_COUNTRY_LOOKUP_URL")) {
        settings.country_lookup_base_url = qEnvironmentVariable("KELVORA_COUNTRY_LOOKUP_URL");
    }
    return settings;
}

}  // namespace

ClientApp::ClientApp(const Options& options) : _arguments(options.arguments)
{
    HeapTuning::return_large_blocks_to_the_system();
    _tree = std::make_unique<SceneTree>(options.manual_clock ? SceneTree::ClockMode::Manual
                                                              : SceneTree::ClockMode::RealTime);
    HeapTuning::release_free_pages_periodically(*_tree);
    // The services exist before the first screen and live until the program ends.
    _network = std::make_unique<NetworkManager>();
    ServerAddress::apply(*_network, options.arguments);
    _locale = std::make_unique<LocaleManager>(locale_settings());
    _audio = std::make_unique<AudioManager>();
    _analytics = std::make_unique<AnalyticsManager>();
    // Asks the server for its ad settings at once, so the address must be set by now.
    _ads = std::make_unique<AdManager>();
    // Builds its overlay and asks the server for notifications 1.5 s after start.
    _notifications = std::make_unique<NotificationManager>();
    register_scenes();
}

ClientApp::~ClientApp()
{
    // Screens go first: they may still reach the services while they close.
    _tree.reset();
    _notifications.reset();
    _ads.reset();
    _analytics.reset();
    _audio.reset();
    _locale.reset();
    _network.reset();
}

void ClientApp::register_component_makers()
{
    MatchPrepModal::set_character_maker([](Node3D* root, int team, const QString& nickname) -> Node3D* {
        auto* character = qobject_cast<ArenaCharacter*>(ComponentFactory::create(
            QString::fromLatin1(team == 1 ? ComponentFactory::PENGUIN_CHARACTER : ComponentFactory::SEAL_CHARACTER)));
        if (!character) {
            return nullptr;
        }
        root->add_child(character);
        character->setup(nickname, team_from_number(team), false);
        delete character->health_bar();
        return character;
    });
    MapPreview::Builders maps;
    maps.default_map = [](Node3D* parent, PhysicsWorld& physics) { DefaultMapScenery::build(parent, physics); };
    maps.pyramid = [](Node3D* parent, PhysicsWorld& physics) {
        const MapBuildResult pyramid = FrostPyramidBuilder::build_pyramid_nodes(parent, physics);
        return MapPreview::BuiltMap{pyramid.root, {}};
    };
    maps.canyon = [](Node3D* parent, PhysicsWorld& physics) {
        const MapBuildResult canyon = GlacierCanyonBuilder::build_canyon_nodes(parent, physics);
        return MapPreview::BuiltMap{canyon.root, [canyon](double time, double delta) {
                                        GlacierCanyonBuilder::animate(canyon, time, delta);
                                    }};
    };
    MapPreview::set_builders(std::move(maps));
}

void ClientApp::register_scenes()
{
    register_component_makers();
    _tree->register_scene(FIRST_SCENE, [] { return new AuthScreen(); });
    _tree->register_scene(QString::fromLatin1(MainMenu::SCENE_PATH), [] { return new MainMenu(); });
    _tree->register_scene(QString::fromLatin1(ArenaGame::SCENE_PATH), [] { return new ArenaGame(); });
}

void ClientApp::start()
{
    // "--arena" opens the match screen at once, for local play until the lobby exists.
    const bool straight_to_arena = _arguments.contains(QStringLiteral("--arena"));
    _tree->change_scene_to_file(straight_to_arena ? QString::fromLatin1(ArenaGame::SCENE_PATH)
                                                  : QString::fromLatin1(FIRST_SCENE));
    _tree->window()->show();
    if (_tree->clock_mode() == SceneTree::ClockMode::Manual) {
        _tree->advance_frames(1);
    }
}
