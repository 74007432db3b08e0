#pragma once
#include <string>
#include <vector>

#include "edit/Project.h"
#include "edit/support/TestCatalog.h"
#include "support/TestFolders.h"
#include "support/TestEditHost.h"

namespace EditTest {

// Fresh folders, the test catalogue and a project whose error messages are
// kept in posted instead of shown.
class ProjectFolders : public TestFolders {
protected:
    TestCatalog catalog;
    Edit::Project project;
    std::vector<std::wstring> posted;

    void SetUp() override {
        TestFolders::SetUp();
        previousPoster_ = TestSupport::EditHost::setErrorPost([this](const std::wstring& t) { posted.push_back(t); });
    }
    void TearDown() override {
        TestSupport::EditHost::setErrorPost(previousPoster_);
        TestFolders::TearDown();
    }

private:
    TestSupport::EditHost::ErrorPost previousPoster_;
};

}  // namespace EditTest
