#pragma once

class Connection;

// Fills the fixed-asset register of a demo database over the companies,
// departments and employees it already holds: asset categories (nodes of
// the goods tree), sources, usage states, about thirty assets with
// accessories, pictures, a document and custom values, and a transfer, an
// open and a returned loan, a repair and a disposal, each through the
// service the asset windows call, as the administrator. Does nothing when
// the register holds assets already. One transaction (a savepoint inside
// the caller's): false leaves nothing of it, with the reason on the
// connection.
bool CreateDemoAssets(Connection& connection);
