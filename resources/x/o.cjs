/* Skin for the database window: a Qt style sheet. */
