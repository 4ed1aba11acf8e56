/*
 * Registers the folder environment during static initialisation, before the tests run; GoogleTest
 * takes ownership of it.
 */
#include "../application/ApplicationFixture.h"

[[maybe_unused]] testing::Environment* const productFolders = testing::AddGlobalTestEnvironment(new AppTest::ProductFolders);
