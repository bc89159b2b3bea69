// The mediation helpers/ads: which adapters it starts with which options, and the order and the
// options with which it asks them, over stand-in adapters that write down what they are asked.
#include <gtest/gtest.h>

#include "AdsFixture.hpp"
#include "game/helpers/ads.hpp"

using nlohmann::json;
using Records = std::vector<std::string>;

namespace {

struct Answers {
    bool show = false;
    bool available = false;
    bool sessions = false;
};

// Each request becomes one line, "name.call kind options", in a list that all the adapters share;
// that is how a test sees the order across adapters. Both references point into the Mediation that
// made the adapter, so it must not outlive it.
struct ScriptedAdapter : game::AdProvider {
    ScriptedAdapter(std::string name, Records& asked, std::map<std::string, Answers>& answers)
        : AdProvider(name), asked(asked), answers(answers) {}
    // A repeated init replaces options but adds to inits, so a test can see both the values in
    // force and every start.
    void init(const game::AdProviderOptions& o) override {
        options = o;
        inits.push_back(o);
        asked.push_back(providerName + ".init");
    }
    // The two overloads write different lines, so a test can tell a question without options from
    // one with an empty object, which ends in "{}".
    bool isAvailable(const std::string& adType) override {
        asked.push_back(providerName + ".isAvailable " + adType);
        return answers[providerName].available;
    }
    bool isAvailable(const std::string& adType, const json& options) override {
        asked.push_back(providerName + ".isAvailable " + adType + " " + options.dump());
        return answers[providerName].available;
    }
    // Absent options add nothing to the line. dump() writes object keys in sorted order, so the
    // expected texts do not depend on the order in which a test gave them.
    bool show(const std::string& adType, const std::optional<json>& opt) override {
        asked.push_back(providerName + ".show " + adType + (opt ? " " + opt->dump() : ""));
        return answers[providerName].show;
    }
    void hide(const std::string& adType) override { asked.push_back(providerName + ".hide " + adType); }
    // The method is const, so it cannot use operator[], which may insert. at() throws for an
    // unknown name; the Mediation constructor enters every name beforehand.
    bool offersSessions() const override { return answers.at(providerName).sessions; }
    void sessionStart() override { asked.push_back(providerName + ".sessionStart"); }
    void sessionEnd() override { asked.push_back(providerName + ".sessionEnd"); }
    // Lets a test send a record through the adapter's own dispatch, the way a network's news would
    // travel.
    void send(const game::AdsEvent& e) const { dispatch(e); }

    Records& asked;
    std::map<std::string, Answers>& answers;
    std::vector<game::AdProviderOptions> inits;
};

struct Mediation {
    Mediation() {
        for (const char* name : {"alpha", "beta", "gamma"}) {
            // Indexing alone creates the entry with its false defaults, which offersSessions()
            // relies on.
            answers[name];
            // The key must have the form that getAdProvierImplementation() returns, or the module
            // would not find the factory. Capturing name by value copies only the pointer, which
            // is enough because it points to a string literal.
            modules["helpers/adsProviders/" + std::string(name)] = [this, name](game::AdAdapterEnvironment&) {
                auto a = std::make_unique<ScriptedAdapter>(name, asked, answers);
                // The module owns the adapter; made keeps a plain pointer for the test, valid only
                // while the module holds it. A name missing from made means that its factory never
                // ran.
                made[name] = a.get();
                return a;
            };
        }
        ads = std::make_unique<game::Ads>(sdks.env, nullptr, &modules);
    }
    void init(std::vector<game::AdProviderEntry> row, std::string platform = "android") {
        game::AdsInitOptions o;
        o.platform = platform;
        o.adProviders[platform] = std::move(row);
        // A row for another platform is always present, so starting gamma by mistake would show up
        // in asked. It would also overwrite a row given for "ios", so platform has to be some
        // other name.
        o.adProviders["ios"] = {{"gamma", "other", {}, false}};
        ads->init([this](const game::AdsEvent& e) { heard.push_back(adstest::shortRecord(e)); }, o);
    }

    // The simulated SDKs, the table and the lists are declared before ads, so they are still there
    // while the module and its adapters are destroyed.
    adstest::AdapterRun sdks;
    Records asked;
    std::map<std::string, Answers> answers;
    std::map<std::string, game::AdProviderFactory> modules;
    std::map<std::string, ScriptedAdapter*> made;
    std::unique_ptr<game::Ads> ads;
    Records heard;
};

// An entry without keys and with its last flag off, for tests that care only about the name or the
// id.
game::AdProviderEntry entry(const char* provider, const char* id = "id") {
    return {provider, id, {}, false};
}

} // namespace

TEST(AdsMediation, ModuleNameOfAProvider) {
    EXPECT_EQ(game::Ads::getAdProvierImplementation("mopub"), "helpers/adsProviders/mopub");
    // The provider's name goes in with its capitals as they are, so the spelling in a row has to
    // match the module's exactly.
    EXPECT_EQ(game::Ads::getAdProvierImplementation("appLovin"), "helpers/adsProviders/appLovin");
}

TEST(AdsMediation, StartsThePlatformsAdaptersWithTheOptionsAndTheirEntries) {
    Mediation m;
    game::AdsInitOptions o;
    o.platform = "amazon";
    o.isDebugMode = true;
    o.hasConsent = false;
    o.childDirectedTreatment = true;
    o.doNotSell = true;
    o.userId = "";
    o.vendor = "comamazonvenezia";
    o.adProviders["amazon"] = {{"beta", "beta-id", {{"banner", "B-1"}}, true}};
    // This row belongs to another platform; alpha missing from made proves that its adapter was
    // not even created.
    o.adProviders["android"] = {entry("alpha")};
    adstest::ConsoleCapture console;
    m.ads->init([](const game::AdsEvent&) {}, o);
    EXPECT_EQ(console.lines(), Records{"****____:a.i OK"});
    ASSERT_EQ(m.ads->adProviders.size(), 1u);
    ASSERT_EQ(m.made.count("alpha"), 0u);
    const auto& po = m.made.at("beta")->inits.at(0);
    // The address is compared, not the content: the adapter has to send on the module's own
    // dispatcher, or its records would never reach the listener given to init.
    EXPECT_EQ(po.dispatcher, &m.ads->eventDispatcher);
    EXPECT_EQ(po.platform, "amazon");
    EXPECT_FALSE(po.consent);
    EXPECT_TRUE(po.childDirectedTreatment);
    EXPECT_TRUE(po.doNotSell);
    EXPECT_EQ(po.vendor, "comamazonvenezia");
    EXPECT_EQ(po.userId, "");
    EXPECT_TRUE(po.debug);
    // The id and the keys come from the row's entry, whereas the platform, consent and user values
    // above come from the init options.
    EXPECT_EQ(po.id, "beta-id");
    EXPECT_EQ(po.keys.at("banner"), "B-1");
}

TEST(AdsMediation, RowsThatStartNothing) {
    struct Case {
        const char* name;
        std::vector<game::AdProviderEntry> row;
        const char* platform;
    } cases[] = {
        {"an empty row", {}, "android"},
        {"a provider without an adapter", {entry("nosuch")}, "android"},
        {"a platform without a row", {entry("alpha")}, "ios-old-device"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mediation m;
        game::AdsInitOptions o;
        o.platform = c.platform;
        // Every case stores its row under "android". The third one starts as "ios-old-device", so
        // its row, though valid, is never looked up.
        o.adProviders["android"] = c.row;
        adstest::ConsoleCapture console;
        m.ads->init([](const game::AdsEvent&) {}, o);
        EXPECT_TRUE(m.ads->adProviders.empty());
        // init reports OK even when it has started no adapter, so this line says nothing about
        // whether ads can be shown.
        EXPECT_EQ(console.lines(), Records{"****____:a.i OK"});
        EXPECT_FALSE(m.ads->isAvailable("interstitial", std::nullopt));
        m.ads->show("banner", std::nullopt);
        EXPECT_TRUE(m.asked.empty());
    }
}

TEST(AdsMediation, AProviderListedTwiceIsOneAdapterStartedTwice) {
    Mediation m;
    m.init({entry("alpha", "first"), entry("alpha", "second")});
    // Adapters are kept by name, so the second entry finds the first one's adapter and starts it
    // again. inits then holds "first" and "second", and the later id is the one in force.
    EXPECT_EQ(m.ads->adProviders.size(), 1u);
    const auto& inits = m.made.at("alpha")->inits;
    ASSERT_EQ(inits.size(), 2u);
    EXPECT_EQ(inits[1].id, "second");
    EXPECT_EQ(m.made.at("alpha")->options.id, "second");
}

TEST(AdsMediation, BannersAlwaysGoToTheBottomAndInterstitialsKeepTheirOptions) {
    struct Case {
        const char* adType;
        // For a banner the module sets y itself: "top" turns into "bottom", and a call without
        // options gets the same object. An interstitial's options pass through, and absent ones
        // stay absent.
        std::optional<json> option;
        const char* reaches;
    } cases[] = {
        {"banner", json{{"y", "top"}}, "alpha.show banner {\"y\":\"bottom\"}"},
        {"banner", std::nullopt, "alpha.show banner {\"y\":\"bottom\"}"},
        {"interstitial", json{{"momentId", "win"}, {"momentValue", 2048}},
         "alpha.show interstitial {\"momentId\":\"win\",\"momentValue\":2048}"},
        {"interstitial", std::nullopt, "alpha.show interstitial"},
    };
    for (auto& c : cases) {
        Mediation m;
        m.init({entry("alpha")});
        // Drops the "alpha.init" line, so that the comparison sees the show alone.
        m.asked.clear();
        m.ads->show(c.adType, c.option);
        EXPECT_EQ(m.asked, Records{c.reaches});
    }
}

TEST(AdsMediation, AdaptersAreAskedInTurnUntilOneAnswersTrue) {
    struct Case {
        const char* name;
        // The same two flags serve twice, first as the answers to isAvailable and then as the
        // results of show.
        bool alpha, beta;
        bool result;
        Records asked;
    } cases[] = {
        {"the first has one: the second is not asked", true, false, true, {"alpha.isAvailable interstitial"}},
        {"the second has one",
         false,
         true,
         true,
         {"alpha.isAvailable interstitial", "beta.isAvailable interstitial"}},
        {"neither has one",
         false,
         false,
         false,
         {"alpha.isAvailable interstitial", "beta.isAvailable interstitial"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mediation m;
        m.answers["alpha"].available = c.alpha;
        m.answers["beta"].available = c.beta;
        m.init({entry("beta"), entry("alpha")}); // the map's order, not the row's, is the asking order
        m.asked.clear();
        EXPECT_EQ(m.ads->isAvailable("interstitial", std::nullopt), c.result);
        EXPECT_EQ(m.asked, c.asked);

        // show() follows the same rule without asking for availability first: with alpha false and
        // beta true, alpha is tried, fails, and beta is tried next.
        m.answers["alpha"].show = c.alpha;
        m.answers["beta"].show = c.beta;
        m.asked.clear();
        m.ads->show("interstitial", std::nullopt);
        Records shows = c.asked;
        // The expected shows are made from the expected questions: "alpha.isAvailable
        // interstitial" becomes "alpha.show interstitial". The 11 is the length of "isAvailable".
        for (auto& s : shows)
            s.replace(s.find("isAvailable"), 11, "show");
        EXPECT_EQ(m.asked, shows);
    }
}

TEST(AdsMediation, AvailabilityQuestionsCarryTheCallersOptions) {
    struct Case {
        // An empty object is not the same as no options: it goes to the overload with options and
        // is written as "{}", while nullopt goes to the one without.
        std::optional<json> options;
        const char* reaches;
    } cases[] = {
        {json{{"momentId", "win"}, {"momentValue", 512}},
         "alpha.isAvailable interstitial {\"momentId\":\"win\",\"momentValue\":512}"},
        {json::object(), "alpha.isAvailable interstitial {}"},
        {std::nullopt, "alpha.isAvailable interstitial"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.reaches);
        Mediation m;
        m.init({entry("alpha")});
        m.asked.clear();
        m.ads->isAvailable("interstitial", c.options);
        EXPECT_EQ(m.asked, Records{c.reaches});
    }
}

TEST(AdsMediation, HideReachesEveryAdapterAndSessionsOnlyThoseThatKeepThem) {
    Mediation m;
    // Only beta says that it keeps sessions; alpha stays at the default false and must hear of
    // neither the end nor the start.
    m.answers["beta"].sessions = true;
    m.init({entry("alpha"), entry("beta")});
    m.asked.clear();
    m.ads->hide("banner");
    m.ads->sessionEnd();
    m.ads->sessionStart();
    // The whole list is compared, so it also fixes the order: hide goes through alpha and then
    // beta, and the session calls come in the order in which they were made.
    EXPECT_EQ(m.asked,
              (Records{"alpha.hide banner", "beta.hide banner", "beta.sessionEnd", "beta.sessionStart"}));
}

TEST(AdsMediation, RecordsReachTheHubUnchanged) {
    Mediation m;
    m.init({entry("alpha")});
    // Provider, type and phase stay unset, and each appears as "-" in the short record; the module
    // must not fill them in.
    game::AdsEvent pollfishClose;
    pollfishClose.data = "NONE";
    game::AdsEvent reward;
    // The record names a provider other than alpha, which sends it, and has to arrive with that
    // name.
    reward.provider = "kiip";
    reward.phase = "reward";
    reward.amount = 25;
    m.made.at("alpha")->send(pollfishClose);
    m.made.at("alpha")->send(reward);
    EXPECT_EQ(m.heard, (Records{"-|-|-|data=\"NONE\"", "kiip|-|reward|amount=25"}));
}

TEST(AdsMediation, NothingHappensBeforeInit) {
    // The constructor creates no adapters, only init does; until then the calls find nobody to ask
    // and return quietly.
    Mediation m;
    m.ads->show("banner", std::nullopt);
    m.ads->hide("banner");
    EXPECT_FALSE(m.ads->isAvailable("interstitial", std::nullopt));
    EXPECT_TRUE(m.asked.empty());
}

TEST(AdsMediation, EachPlatformStartsItsConfiguredNetwork) {
    struct Case {
        const char* platform;
        const char* provider;
    } cases[] = {{"android", "mopub"}, {"amazon", "mopub"}, {"ios", "ironsource"}, {"simulator", "appodeal"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.platform);
        adstest::AdapterRun run;
        // No factory table is given here, unlike in Mediation, so the module uses its own
        // adapters, over the simulated SDKs.
        game::Ads ads(run.env);
        game::AdsInitOptions o;
        o.platform = c.platform;
        // Every row is present in each case, so the platform alone decides. "ios-old" has a
        // different network from "ios", which would reveal a match on only part of the name.
        o.adProviders = {{"android", {entry("mopub")}},
                         {"amazon", {entry("mopub")}},
                         {"ios", {entry("ironsource")}},
                         {"simulator", {entry("appodeal")}},
                         {"ios-old", {entry("appodeal")}}};
        adstest::ConsoleCapture console;
        ads.init([](const game::AdsEvent&) {}, o);
        ASSERT_EQ(ads.adProviders.size(), 1u);
        EXPECT_EQ(ads.adProviders.begin()->first, c.provider);
        // The key in the map and the adapter's own name have to agree, since records and lookups
        // use that same name.
        EXPECT_EQ(ads.adProviders.begin()->second->providerName, c.provider);
    }
}
