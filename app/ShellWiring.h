#pragma once
// The one place where the modules plug into the shell: the forms the main
// window opens, the steps it delegates, the data module created at start-up.
// A module that lands replaces its placeholder or empty hook here with one line.
namespace qolt::app {

class FormRegistry;
class TFrmPrincipalvukqx;

// Registers every form that the main window opens (placeholders until built).
void registerApplicationForms(FormRegistry& registry);

// Plugs the steps of other modules into the main window (run, list double-click,
// start-up data updates).
void wireMainWindow(TFrmPrincipalvukqx& window);

// Creates the shared data module, whose creation connects the exercise's
// database. Until the data module exists this connects `Conexao` itself.
void createDataModule(TFrmPrincipalvukqx& window);

} // namespace qolt::app
