int RunPlayersTests(int, char**) { return 0; }
