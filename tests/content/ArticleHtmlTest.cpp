/*
 * Checks how ArticleHtml::rewrittenContent changes an article's markup: image addresses are
 * completed from the API base address, and empty alt attributes followed by a space are dropped.
 * The result depends on the installed BuildSettings, so the fixture installs a known host before
 * each test.
 */
#include "content/ArticleHtml.h"

#include <gtest/gtest.h>

#include "platform/base/BuildSettings.h"

namespace {

class ArticleHtmlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto settings = base::BuildSettings::standinDefaults();
    settings.apiBaseAddress = "https://api.qinglan.example";
    base::BuildSettings::install(settings);
  }
  // The settings outlive the test, so the example host must not stay installed for those that run
  // later.
  void TearDown() override { base::BuildSettings::install(base::BuildSettings::standinDefaults()); }
};

TEST_F(ArticleHtmlTest, RootImagesGoToTheApiHostAndNowhereElse) {
  struct Case {
    const char* in;
    const char* want;
  };
  // An address is completed only when src follows the tag name after a single space, stands in
  // double quotes and has its closing quote. A second space, another attribute in front or a
  // missing end is enough to leave the text alone.
  const Case cases[] = {
      {R"(<img src="/up/a.png">)", R"(<img src="https://api.qinglan.example/up/a.png">)"},
      {R"(<p><img src="/a.png"/><img src="/b.png"/></p>)",
       R"(<p><img src="https://api.qinglan.example/a.png"/><img src="https://api.qinglan.example/b.png"/></p>)"},
      {R"(<img src="http://cdn.example/a.png">)", R"(<img src="http://cdn.example/a.png">)"},
      // Two slashes name a host, reached on the API host's scheme as the page would.
      {R"(<img src="//cdn.example/a.png">)", R"(<img src="https://cdn.example/a.png">)"},
      // A third slash, a user part or a backslash would leave the API host: nothing is loaded.
      {R"(<img src="///a.png">)", R"(<img src="">)"},
      {R"(<img src="//">)", R"(<img src="">)"},
      {R"(<img src="/@evil.example/a.png">)", R"(<img src="">)"},
      {R"(<img src="/a\b.png">)", R"(<img src="">)"},
      // Other forms are left as they are.
      {R"(<img  src="/a.png">)", R"(<img  src="/a.png">)"},
      {R"(<img src='/a.png'>)", R"(<img src='/a.png'>)"},
      {R"(<img alt="x" src="/a.png">)", R"(<img alt="x" src="/a.png">)"},
      {R"(<img src="a.png">)", R"(<img src="a.png">)"},
      {R"(<img src="/a.png)", R"(<img src="/a.png)"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ArticleHtml::rewrittenContent(c.in), c.want) << c.in;
}

TEST_F(ArticleHtmlTest, AddressesWithoutASchemeTakeTheApiHostsScheme) {
  auto settings = base::BuildSettings::standinDefaults();
  // Plain http and a port show which parts are taken over: the address that names a host gets only
  // the scheme, the root one gets scheme, host and port.
  settings.apiBaseAddress = "http://127.0.0.1:8080";
  base::BuildSettings::install(settings);
  EXPECT_EQ(ArticleHtml::rewrittenContent(R"(<img src="//cdn.example/a.png"><img src="/b.png">)"),
            R"(<img src="http://cdn.example/a.png"><img src="http://127.0.0.1:8080/b.png">)");
}

TEST_F(ArticleHtmlTest, EmptyAltAttributesFollowedByASpaceAreRemovedEverywhere) {
  struct Case {
    const char* in;
    const char* want;
  };
  // Removal has to come before the addresses are completed: in the first row src follows the tag
  // name only once the alt is gone, and it is completed all the same. The space goes with the
  // attribute, so two in a row leave just 尾, while an alt followed by a bracket or a slash stays.
  const Case cases[] = {
      {R"(<img alt="" src="/a.png">)", R"(<img src="https://api.qinglan.example/a.png">)"},
      {R"(<a alt="" href="x">链接</a>)", R"(<a href="x">链接</a>)"},
      {R"(<img src="x.png" alt="">)", R"(<img src="x.png" alt="">)"},
      {R"(<img src="x.png" alt=""/>)", R"(<img src="x.png" alt=""/>)"},
      {R"(alt="" alt="" 尾)", "尾"},
  };
  for (const auto& c : cases) EXPECT_EQ(ArticleHtml::rewrittenContent(c.in), c.want) << c.in;
}

}  // namespace
