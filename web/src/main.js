// Page start-up. Filled in by the game modules.
