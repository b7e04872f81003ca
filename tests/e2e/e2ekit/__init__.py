"""The end-to-end tests' kit: what their folders share (the exit-code runner, the product's
folder, the setup programs' prefix, the windows' helpers) and their fixtures."""
