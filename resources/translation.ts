<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="fr_FR">
<context>
    <name>RJT</name>
    <message>
        <source>o</source>
        <translation></translation>
    </message>
    <message>
        <source>Ko</source>
        <translation></translation>
    </message>
    <message>
        <source>Mo</source>
        <translation></translation>
    </message>
    <message>
        <source>Go</source>
        <translation></translation>
    </message>
    <message>
        <source>Disque local</source>
        <translation></translation>
    </message>
    <message>
        <source>Unite amovible</source>
        <translation>Unité amovible</translation>
    </message>
    <message>
        <source>Lecteur reseau</source>
        <translation>Lecteur réseau</translation>
    </message>
    <message>
        <source>Dossiers Locaux</source>
        <translation></translation>
    </message>
    <message>
        <source>Fermeture dans</source>
        <translation></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation></translation>
    </message>
    <message>
        <source>Oui</source>
        <translation></translation>
    </message>
    <message>
        <source>Non</source>
        <translation></translation>
    </message>
    <message>
        <source>Version:</source>
        <translation></translation>
    </message>
    <message>
        <source>Date de compilation:</source>
        <translation></translation>
    </message>
    <message>
        <source>Ces options sont specifiquement dediees a la maintenance de l&apos;application et permettent d&apos;envoyer en toute confidentialite des informations a l&apos;equipe</source>
        <translation>Ces options sont spécifiquement dédiées à la maintenance de l&apos;application et permettent d&apos;envoyer en toute confidentialité des informations à l&apos;équipe</translation>
    </message>
    <message>
        <source>Ces informations seront uniquement utilisees pour corriger et ameliorer l&apos;application</source>
        <translation>Ces informations seront uniquement utilisées pour corriger et améliorer l&apos;application</translation>
    </message>
    <message>
        <source>envoi le journal d&apos;activite de l&apos;application</source>
        <translation>envoi le journal d&apos;activité de l&apos;application</translation>
    </message>
    <message>
        <source>provoque un crash de l&apos;application et demande l&apos;envoi d&apos;un journal</source>
        <translation></translation>
    </message>
    <message>
        <source>Aide ?</source>
        <translation></translation>
    </message>
    <message>
        <source>Dernier acces :</source>
        <translation>Dernier accès :</translation>
    </message>
    <message>
        <source>Afficher</source>
        <translation></translation>
    </message>
    <message>
        <source>Lancer une sauvegarde</source>
        <translation></translation>
    </message>
    <message>
        <source>Annuler la sauvegarde</source>
        <translation></translation>
    </message>
    <message>
        <source>Quitter</source>
        <translation></translation>
    </message>
    <message>
        <source>L&apos;application est hors ligne !</source>
        <translation></translation>
    </message>
    <message>
        <source>Votre selection de donnees est vide !</source>
        <translation>Votre sélection de données est vide !</translation>
    </message>
    <message>
        <source>Carnet d&apos;adresses</source>
        <translation></translation>
    </message>
    <message>
        <source>Dossiers personnels</source>
        <translation></translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation></translation>
    </message>
    <message>
        <source>Non planifiee</source>
        <translation>Non planifiée</translation>
    </message>
    <message>
        <source>ACCUEIL</source>
        <translation></translation>
    </message>
    <message>
        <source>HISTORIQUE</source>
        <translation></translation>
    </message>
    <message>
        <source>SAUVEGARDE</source>
        <translation></translation>
    </message>
    <message>
        <source>DONNEES</source>
        <translation>DONNÉES</translation>
    </message>
    <message>
        <source>CONFIGURATION</source>
        <translation></translation>
    </message>
    <message>
        <source>Volume :</source>
        <translation></translation>
    </message>
    <message>
        <source>Nombre de fichiers :</source>
        <translation></translation>
    </message>
    <message>
        <source>En cours : </source>
        <translation></translation>
    </message>
    <message>
        <source>Version</source>
        <translation></translation>
    </message>
    <message>
        <source>Sauvegarde chiffree</source>
        <translation>Sauvegarde chiffrée</translation>
    </message>
    <message>
        <source>Fichier</source>
        <translation></translation>
    </message>
    <message>
        <source>Arborescence en cours de construction</source>
        <translation></translation>
    </message>
    <message>
        <source>Debut de la sauvegarde</source>
        <translation>Début de la sauvegarde</translation>
    </message>
    <message>
        <source>Fin de la sauvegarde</source>
        <translation></translation>
    </message>
    <message>
        <source>Sauvegarde annulee par l'utilisateur</source>
        <translation>Sauvegarde annulée par l'utilisateur</translation>
    </message>
    <message>
        <source>Une erreur est survenue pendant la sauvegarde</source>
        <translation></translation>
    </message>
    <message>
        <source>La sauvegarde a echoue :</source>
        <translation>La sauvegarde a échoué :</translation>
    </message>
    <message>
        <source>Espace insuffisant dans %1 pour la liste des donnees sauvegardees</source>
        <translation>Espace insuffisant dans %1 pour la liste des données sauvegardées</translation>
    </message>
    <message>
        <source>La liste des donnees sauvegardees est inutilisable dans %1 (%2)</source>
        <translation>La liste des données sauvegardées est inutilisable dans %1 (%2)</translation>
    </message>
    <message>
        <source>Espace insuffisant dans %1 pour preparer les donnees a envoyer</source>
        <translation>Espace insuffisant dans %1 pour préparer les données à envoyer</translation>
    </message>
    <message>
        <source>La liste des donnees sauvegardees n'a pas pu etre recue du service</source>
        <translation>La liste des données sauvegardées n'a pas pu être reçue du service</translation>
    </message>
    <message>
        <source>Aucune donnee a sauvegarder</source>
        <translation>Aucune donnée à sauvegarder</translation>
    </message>
    <message>
        <source>Erreur durant la mise a jour</source>
        <translation>Erreur durant la mise à jour</translation>
    </message>
    <message>
        <source>Debut de la mise a jour de</source>
        <translation>Début de la mise à jour de</translation>
    </message>
    <message>
        <source>Fin de la mise a jour de</source>
        <translation>Fin de la mise à jour de</translation>
    </message>
    <message>
        <source>Espace insuffisant pour la sauvegarde</source>
        <translation></translation>
    </message>
    <message>
        <source>Repertoire de destination incorrect</source>
        <translation>Répertoire de destination incorrect</translation>
    </message>
    <message>
        <source>La restauration comporte des erreurs</source>
        <translation></translation>
    </message>
    <message>
        <source>La restauration s'est deroulee avec succes</source>
        <translation>La restauration s'est déroulée avec succès</translation>
    </message>
    <message>
        <source>La restauration a ete annulee</source>
        <translation>La restauration a été annulée</translation>
    </message>
    <message>
        <source>La restauration n&apos;a pas pu demarrer</source>
        <translation>La restauration n&apos;a pas pu démarrer</translation>
    </message>
    <message>
        <source>La suppression n&apos;a pas pu etre envoyee</source>
        <translation>La suppression n&apos;a pas pu être envoyée</translation>
    </message>
    <message>
        <source>La reponse du service a votre suppression n&apos;est pas parvenue. D&apos;apres la liste de vos donnees, %1 element(s) ont ete supprime(s) et %2 sont toujours stocke(s).</source>
        <translation>La réponse du service à votre suppression n&apos;est pas parvenue. D&apos;après la liste de vos données, %1 élément(s) ont été supprimé(s) et %2 sont toujours stocké(s).</translation>
    </message>
    <message>
        <source>La reponse du service a votre suppression n&apos;est pas parvenue : son resultat est inconnu. Consultez l&apos;onglet DONNEES pour voir ce qui est encore stocke.</source>
        <translation>La réponse du service à votre suppression n&apos;est pas parvenue : son résultat est inconnu. Consultez l&apos;onglet DONNÉES pour voir ce qui est encore stocké.</translation>
    </message>
    <message>
        <source>La liste de vos donnees n&apos;a pas pu etre recue</source>
        <translation>La liste de vos données n&apos;a pas pu être reçue</translation>
    </message>
    <message>
        <source>Voulez vous annuler la restauration ?</source>
        <translation>Voulez-vous annuler la restauration ?</translation>
    </message>
    <message>
        <source>Impossible de previsualiser le fichier</source>
        <translation>Impossible de prévisualiser le fichier</translation>
    </message>
    <message>
        <source>Recherche des fichiers en cours...</source>
        <translation></translation>
    </message>
    <message>
        <source>Recherche des emails en cours...</source>
        <translation></translation>
    </message>
    <message>
        <source>Comparaison des fichiers en cours...</source>
        <translation></translation>
    </message>
    <message>
        <source>Comparaison des emails en cours...</source>
        <translation></translation>
    </message>
    <message>
        <source>Reception de la liste de vos donnees distantes...</source>
        <translation>Réception de la liste de vos données distantes...</translation>
    </message>
    <message>
        <source>(Chiffrement)</source>
        <translation></translation>
    </message>
    <message>
        <source>(Dechiffrement)</source>
        <translation>(Déchiffrement)</translation>
    </message>
    <message>
        <source>(Compression)</source>
        <translation></translation>
    </message>
    <message>
        <source>(Decompression)</source>
        <translation>(Décompression)</translation>
    </message>
    <message>
        <source>(Empaquetage)</source>
        <translation></translation>
    </message>
    <message>
        <source>(Envoi)</source>
        <translation></translation>
    </message>
    <message>
        <source>Envoi du paquet de fichiers</source>
        <translation></translation>
    </message>
    <message>
        <source>(Reception)</source>
        <translation>(Réception)</translation>
    </message>
    <message>
        <source>(Analyse)</source>
        <translation></translation>
    </message>
    <message>
        <source>(Finalisation)</source>
        <translation></translation>
    </message>
    <message>
        <source>Impossible de se connecter au serveur.
</source>
        <translation></translation>
    </message>
    <message>
        <source>Le service a refuse la connexion de ce compte (HTTP %1).</source>
        <translation>Le service a refusé la connexion de ce compte (HTTP %1).</translation>
    </message>
    <message>
        <source>Verifiez si la configuration de votre proxy est correcte.</source>
        <translation>Vérifiez si la configuration de votre proxy est correcte.</translation>
    </message>
    <message>
        <source>Votre configuration a bien ete enregistree.</source>
        <translation>Votre configuration a bien été enregistrée.</translation>
    </message>
    <message>
        <source>Les mots de passe saisis ne correspondent pas !</source>
        <translation>Les mots de passe saisis ne correspondent pas !</translation>
    </message>
    <message>
        <source>Le nouveau mot de passe a bien ete enregistre.</source>
        <translation>Le nouveau mot de passe a bien été enregistré.</translation>
    </message>
    <message>
        <source>Le mot de passe a ete desactive.</source>
        <translation>Le mot de passe a été désactivé.</translation>
    </message>
    <message>
        <source>L&apos;ancien mot de passe saisi est invalide !</source>
        <translation>L&apos;ancien mot de passe saisi est invalide !</translation>
    </message>
    <message>
        <source>Impossible d&apos;enregistrer le mot de passe.</source>
        <translation>Impossible d&apos;enregistrer le mot de passe.</translation>
    </message>
    <message>
        <source>Format d&apos;email incorrecte</source>
        <translation>Format d&apos;e-mail incorrect</translation>
    </message>
    <message>
        <source>Voulez-vous creer ce dossier ?</source>
        <translation>Voulez-vous créer ce dossier ?</translation>
    </message>
    <message>
        <source>Impossible de selectionner ce dossier.</source>
        <translation>Impossible de sélectionner ce dossier.</translation>
    </message>
    <message>
        <source>Dossier selectionne introuvable : </source>
        <translation>Dossier sélectionné introuvable : </translation>
    </message>
    <message>
        <source>Fichier selectionne introuvable : </source>
        <translation>Fichier sélectionné introuvable : </translation>
    </message>
    <message>
        <source>Vos reglages locaux etaient illisibles et ont ete reinitialises : %1.</source>
        <translation>Vos réglages locaux étaient illisibles et ont été réinitialisés : %1.</translation>
    </message>
    <message>
        <source>proxy</source>
        <translation></translation>
    </message>
    <message>
        <source>dossier temporaire</source>
        <translation></translation>
    </message>
    <message>
        <source>mot de passe de la configuration</source>
        <translation></translation>
    </message>
    <message>
        <source>options de selection</source>
        <translation>options de sélection</translation>
    </message>
    <message>
        <source>lancement au demarrage de l&apos;ordinateur</source>
        <translation>lancement au démarrage de l&apos;ordinateur</translation>
    </message>
    <message>
        <source>Veuillez les definir a nouveau dans l&apos;onglet CONFIGURATION.</source>
        <translation>Veuillez les définir à nouveau dans l&apos;onglet CONFIGURATION.</translation>
    </message>
    <message>
        <source>Votre compte n&apos;a pas pu etre relu : il doit etre a nouveau associe a cet ordinateur. Le programme le redemande au service comme lors de son installation ; d&apos;ici la, aucune sauvegarde ni restauration n&apos;est possible.</source>
        <translation>Votre compte n&apos;a pas pu être relu : il doit être à nouveau associé à cet ordinateur. Le programme le redemande au service comme lors de son installation ; d&apos;ici là, aucune sauvegarde ni restauration n&apos;est possible.</translation>
    </message>
    <message>
        <source>Sauvegarde et restauration impossibles : votre compte n&apos;est pas configure sur cet ordinateur. Le programme le redemande au service ; reessayez dans quelques instants.</source>
        <translation>Sauvegarde et restauration impossibles : votre compte n&apos;est pas configuré sur cet ordinateur. Le programme le redemande au service ; réessayez dans quelques instants.</translation>
    </message>
    <message>
        <source>Le fichier illisible a ete conserve sous :</source>
        <translation>Le fichier illisible a été conservé sous :</translation>
    </message>
    <message>
        <source>Les fichiers illisibles ont ete conserves sous :</source>
        <translation>Les fichiers illisibles ont été conservés sous :</translation>
    </message>
    <message>
        <source>Diminuer le nombre de versions entrainera la suppression de donnees.
Etes vous sur ?</source>
        <translation>Diminuer le nombre de versions entraînera la suppression de données.
Êtes-vous sûr ?</translation>
    </message>
    <message>
        <source>Vous devez specifier une adresse et un port pour utiliser un proxy</source>
        <translation>Vous devez spécifier une adresse et un port pour utiliser un proxy</translation>
    </message>
    <message>
        <source>Les parametres du proxy ne peuvent pas contenir de virgule.</source>
        <translation>Les paramètres du proxy ne peuvent pas contenir de virgule.</translation>
    </message>
    <message>
        <source>Les parametres du proxy ne peuvent pas contenir de retour a la ligne.</source>
        <translation>Les paramètres du proxy ne peuvent pas contenir de retour à la ligne.</translation>
    </message>
    <message>
        <source>La connection a ete testee avec succes.</source>
        <translation>La connexion a été testée avec succès.</translation>
    </message>
    <message>
        <source>Impossible d&apos;etablir la connection, veuillez verifier vos parametres de connection a internet et de proxy.</source>
        <translation>Impossible d&apos;établir la connexion, veuillez vérifier vos paramètres de connexion à Internet et de proxy.</translation>
    </message>
    <message>
        <source>Impossible detablir la connection, veuillez verifier vos parametres de connection a internet.</source>
        <translation>Impossible d&apos;établir la connexion, veuillez vérifier vos paramètres de connexion à Internet.</translation>
    </message>
    <message>
        <source>Votre email a bien ete enregistree.</source>
        <translation>Votre e-mail a bien été enregistré.</translation>
    </message>
    <message>
        <source>Une erreur s&apos;est produite lors de la sauvegarde de votre email.</source>
        <translation>Une erreur s&apos;est produite lors de la sauvegarde de votre e-mail.</translation>
    </message>
    <message>
        <source>Une erreur s'est produite lors de la sauvegarde de votre configuration.</source>
        <translation></translation>
    </message>
    <message>
        <source>Voulez-vous que cette sauvegarde se relance automatiquement ?</source>
        <translation></translation>
    </message>
    <message>
        <source>de</source>
        <translation></translation>
    </message>
    <message>
        <source>Recherche des messages en cours...</source>
        <translation></translation>
    </message>
    <message>
        <source>Notre support technique reste a votre disposition pour repondre a vos questions et resoudre vos problemes eventuels.&lt;br&gt;&lt;br&gt;&lt;br&gt;Vous pouvez le contacter par courriel </source>
        <translation>Notre support technique reste à votre disposition pour répondre à vos questions et résoudre vos problèmes éventuels.&lt;br&gt;&lt;br&gt;&lt;br&gt;Vous pouvez le contacter par courriel </translation>
    </message>
    <message>
        <source> ou par telephone au </source>
        <translation> ou par téléphone au </translation>
    </message>
    <message>
        <source> du lundi au vendredi, de 9h a 12h30 et de 14h a 18h</source>
        <translation> du lundi au vendredi, de 9h à 12h30 et de 14h à 18h</translation>
    </message>
    <message>
        <source>Support Technique</source>
        <translation></translation>
    </message>
    <message>
        <source>Sauvegarde manuelle</source>
        <translation></translation>
    </message>
    <message>
        <source>Si vous desirez sauvegarder immediatement des documents sans attendre la sauvegarde automatique, cliquez ci-dessous.</source>
        <translation>Si vous désirez sauvegarder immédiatement des documents sans attendre la sauvegarde automatique, cliquez ci-dessous.</translation>
    </message>
    <message>
        <source>Arreter la sauvegarde</source>
        <translation>Arrêter la sauvegarde</translation>
    </message>
    <message>
        <source>Eteindre mon ordinateur
apres la sauvegarde.</source>
        <translation>Éteindre mon ordinateur
après la sauvegarde.</translation>
    </message>
    <message>
        <source>Espace de stockage : </source>
        <translation></translation>
    </message>
    <message>
        <source>Derniere operation : </source>
        <translation>Dernière opération : </translation>
    </message>
    <message>
        <source>Vous disposez d'un espace de stockage illimite</source>
        <translation>Vous disposez d'un espace de stockage illimité</translation>
    </message>
    <message>
        <source>Il vous reste</source>
        <translation></translation>
    </message>
    <message>
        <source>pour vos prochaines sauvegardes</source>
        <translation></translation>
    </message>
    <message>
        <source>Votre selection de sauvegarde est vide.</source>
        <translation>Votre sélection de sauvegarde est vide.</translation>
    </message>
    <message>
        <source>Voulez vous annuler la sauvegarde ?</source>
        <translation></translation>
    </message>
    <message>
        <source>Voulez-vous quitter Solvanta ?
Les sauvegardes planifiees ne seront plus lancees.</source>
        <translation>Voulez-vous quitter Solvanta ?
Les sauvegardes planifiées ne seront plus lancées.</translation>
    </message>
    <message>
        <source>Voulez vous conserver les fichiers deja transferes ?</source>
        <translation>Voulez vous conserver les fichiers déjà transférés ?</translation>
    </message>
    <message>
        <source>Annuler</source>
        <translation></translation>
    </message>
    <message>
        <source>MON PC</source>
        <translation></translation>
    </message>
    <message>
        <source>Bureau</source>
        <translation></translation>
    </message>
    <message>
        <source>Mes documents</source>
        <translation></translation>
    </message>
    <message>
        <source>Favoris</source>
        <translation></translation>
    </message>
    <message>
        <source>Messagerie</source>
        <translation></translation>
    </message>
    <message>
        <source>Poste de travail</source>
        <translation></translation>
    </message>
    <message>
        <source>Selectionner</source>
        <translation>Sélectionner</translation>
    </message>
    <message>
        <source>Deselectionner</source>
        <translation>Désélectionner</translation>
    </message>
    <message>
        <source>Nom</source>
        <translation></translation>
    </message>
    <message>
        <source>Taille</source>
        <translation></translation>
    </message>
    <message>
        <source>Date</source>
        <translation></translation>
    </message>
    <message>
        <source>ESPACE DE SAUVEGARDE</source>
        <translation></translation>
    </message>
    <message>
        <source>Mes Documents</source>
        <translation></translation>
    </message>
    <message>
        <source>Cookies</source>
        <translation></translation>
    </message>
    <message>
        <source>Windows Mail</source>
        <translation></translation>
    </message>
    <message>
        <source>Outlook Express</source>
        <translation></translation>
    </message>
    <message>
        <source>Outlook</source>
        <translation></translation>
    </message>
    <message>
        <source>Thunderbird</source>
        <translation></translation>
    </message>
    <message>
        <source>Eudora</source>
        <translation></translation>
    </message>
    <message>
        <source>1 - Veuillez selectionner les donnees a restaurer.&lt;br&gt;2 - Indiquez les options de restauration.&lt;br&gt;3 - Cliquez sur le bouton &quot;Restaurer&quot;.</source>
        <translation>1 - Veuillez sélectionner les données à restaurer.&lt;br&gt;2 - Indiquez les options de restauration.&lt;br&gt;3 - Cliquez sur le bouton &quot;Restaurer&quot;.</translation>
    </message>
    <message>
        <source>Arreter</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>Autre</source>
        <translation></translation>
    </message>
    <message>
        <source>Comment restaurer les fichiers ?</source>
        <translation></translation>
    </message>
    <message>
        <source>Conserver les fichiers existants</source>
        <translation></translation>
    </message>
    <message>
        <source>Emplacement d&apos;origine</source>
        <translation></translation>
    </message>
    <message>
        <source>Impossible de preparer la restauration.</source>
        <translation>Impossible de préparer la restauration.</translation>
    </message>
    <message>
        <source>Impossible de preparer la suppression.</source>
        <translation>Impossible de préparer la suppression.</translation>
    </message>
    <message>
        <source>L&apos;espace distant contient </source>
        <translation>Espace distant :</translation>
    </message>
    <message>
        <source>Entrees illisibles dans la liste, non restaurables : %1</source>
        <translation>Entrées illisibles dans la liste, non restaurables : %1</translation>
    </message>
    <message>
        <source>Le mot de passe saisi est invalide !</source>
        <translation></translation>
    </message>
    <message>
        <source>Options generales</source>
        <translation>Options générales</translation>
    </message>
    <message>
        <source>Nombre de versions</source>
        <translation></translation>
    </message>
    <message>
        <source>Planification</source>
        <translation></translation>
    </message>
    <message>
        <source>Protection par mot de passe</source>
        <translation></translation>
    </message>
    <message>
        <source>Adresse electronique</source>
        <translation>Adresse électronique</translation>
    </message>
    <message>
        <source>Rapports</source>
        <translation></translation>
    </message>
    <message>
        <source>Dossier temporaire</source>
        <translation></translation>
    </message>
    <message>
        <source>Configuration avancee</source>
        <translation>Configuration avancée</translation>
    </message>
    <message>
        <source>Veuillez saisir votre mot de passe afin de visualiser l&apos;ensemble de vos parametres de configuration</source>
        <translation>Veuillez saisir votre mot de passe afin de visualiser l&apos;ensemble de vos paramètres de configuration</translation>
    </message>
    <message>
        <source>Menu de configuration</source>
        <translation></translation>
    </message>
    <message>
        <source>Mot de passe</source>
        <translation></translation>
    </message>
    <message>
        <source>Veuillez saisir votre mot de passe</source>
        <translation></translation>
    </message>
    <message>
        <source>Cette page permet de configurer les options generales.</source>
        <translation>Cette page permet de configurer les options générales.</translation>
    </message>
    <message>
        <source>Selection</source>
        <translation>Sélection</translation>
    </message>
    <message>
        <source>Afficher les dossiers et fichiers caches</source>
        <translation>Afficher les dossiers et fichiers cachés</translation>
    </message>
    <message>
        <source>Afficher le contenu des dossiers</source>
        <translation></translation>
    </message>
    <message>
        <source>Demarrage</source>
        <translation>Démarrage</translation>
    </message>
    <message>
        <source>Lancer le programme au demarrage de l&apos;ordinateur</source>
        <translation>Lancer le programme au démarrage de l&apos;ordinateur</translation>
    </message>
    <message>
        <source>Extinction</source>
        <translation></translation>
    </message>
    <message>
        <source>En selectionnant cette option, le logiciel procedera a la mise hors tension de votre ordinateur a la fin de vos sauvegardes automatiques.</source>
        <translation>En sélectionnant cette option, le logiciel procédera à la mise hors tension de votre ordinateur à la fin de vos sauvegardes automatiques.</translation>
    </message>
    <message>
        <source>Eteindre mon ordinateur apres mes sauvegardes automatiques</source>
        <translation>Éteindre mon ordinateur après mes sauvegardes automatiques</translation>
    </message>
    <message>
        <source>Ce parametre indique le nombre de versions differentes des fichiers a conserver.</source>
        <translation>Ce paramètre indique le nombre de versions différentes des fichiers à conserver.</translation>
    </message>
    <message>
        <source>Nombre de versions a conserver :</source>
        <translation>Nombre de versions à conserver :</translation>
    </message>
    <message>
        <source>Cette page permet de planifier des sauvegardes.</source>
        <translation></translation>
    </message>
    <message>
        <source>Extinction : eteindre votre ordinateur apres la sauvegarde automatique.&lt;br&gt;&lt;br&gt;Relance : relancera des que possible une sauvegarde si la sauvegarde automatique precedente n&apos;a pu s&apos;effectuer (ordinateur eteint, pas de connexion reseau ...).</source>
        <translation>Extinction : éteindre votre ordinateur après la sauvegarde automatique.&lt;br&gt;&lt;br&gt;Relance : relancera dès que possible une sauvegarde si la sauvegarde automatique précédente n&apos;a pu s&apos;effectuer (ordinateur éteint, pas de connexion réseau ...).</translation>
    </message>
    <message>
        <source>Planification des horaires de sauvegarde</source>
        <translation></translation>
    </message>
    <message>
        <source>Horaires</source>
        <translation></translation>
    </message>
    <message>
        <source>Relance</source>
        <translation></translation>
    </message>
    <message>
        <source>Lundi</source>
        <translation></translation>
    </message>
    <message>
        <source>Mardi</source>
        <translation></translation>
    </message>
    <message>
        <source>Mercredi</source>
        <translation></translation>
    </message>
    <message>
        <source>Jeudi</source>
        <translation></translation>
    </message>
    <message>
        <source>Vendredi</source>
        <translation></translation>
    </message>
    <message>
        <source>Samedi</source>
        <translation></translation>
    </message>
    <message>
        <source>Dimanche</source>
        <translation></translation>
    </message>
    <message>
        <source>Activer la protection par mot de passe</source>
        <translation></translation>
    </message>
    <message>
        <source>Nouveau mot de passe</source>
        <translation></translation>
    </message>
    <message>
        <source>Confirmer le nouveau mot de passe</source>
        <translation></translation>
    </message>
    <message>
        <source>Suppression du mot de passe</source>
        <translation></translation>
    </message>
    <message>
        <source>Veuillez saisir votre ancien mot de passe</source>
        <translation></translation>
    </message>
    <message>
        <source>Modification du mot de passe</source>
        <translation></translation>
    </message>
    <message>
        <source>Cette adresse electronique recevra l&apos;ensemble des messages generes par l&apos;application tels que des rapports d&apos;activites et des informations confidentielles.</source>
        <translation>Cette adresse électronique recevra l&apos;ensemble des messages générés par l&apos;application tels que des rapports d&apos;activités et des informations confidentielles.</translation>
    </message>
    <message>
        <source>Adresse actuelle</source>
        <translation></translation>
    </message>
    <message>
        <source>Nouvelle adresse</source>
        <translation></translation>
    </message>
    <message>
        <source>Le formulaire ci-dessous permet de selectionner les rapports envoyes par courriel.</source>
        <translation>Le formulaire ci-dessous permet de sélectionner les rapports envoyés par courriel.</translation>
    </message>
    <message>
        <source>Selectionnez les types de rapports que vous souhaitez recevoir par courriel</source>
        <translation>Sélectionnez les types de rapports que vous souhaitez recevoir par courriel</translation>
    </message>
    <message>
        <source>Rapports d&apos;activites</source>
        <translation>Rapports d&apos;activités</translation>
    </message>
    <message>
        <source>Rapports d&apos;erreurs</source>
        <translation></translation>
    </message>
    <message>
        <source>Cette page permet de configurer l&apos;emplacement du dossier temporaire dans lequel vos fichiers sont cryptes avant emission.</source>
        <translation>Cette page permet de configurer l&apos;emplacement du dossier temporaire dans lequel vos fichiers sont cryptés avant émission.</translation>
    </message>
    <message>
        <source>Selectionnez un dossier</source>
        <translation>Sélectionnez un dossier</translation>
    </message>
    <message>
        <source>Si votre poste utilise un proxy HTTP pour acceder a Internet, veuillez saisir ci-dessous les informations de configuration :</source>
        <translation>Si votre poste utilise un proxy HTTP pour accéder à Internet, veuillez saisir ci-dessous les informations de configuration :</translation>
    </message>
    <message>
        <source>HTTP et HTTPS</source>
        <translation></translation>
    </message>
    <message>
        <source>Utiliser le proxy</source>
        <translation></translation>
    </message>
    <message>
        <source>Adresse</source>
        <translation></translation>
    </message>
    <message>
        <source>Port</source>
        <translation></translation>
    </message>
    <message>
        <source>Login</source>
        <translation></translation>
    </message>
    <message>
        <source>Tester la connection</source>
        <translation>Tester la connexion</translation>
    </message>
    <message>
        <source>Langage</source>
        <translation></translation>
    </message>
    <message>
        <source>Francais</source>
        <translation>Français</translation>
    </message>
    <message>
        <source>Espagnol</source>
        <translation></translation>
    </message>
    <message>
        <source>Logiciel d&apos;origine</source>
        <translation></translation>
    </message>
    <message>
        <source>Me laisser choisir</source>
        <translation></translation>
    </message>
    <message>
        <source>NETTOYAGE</source>
        <translation></translation>
    </message>
    <message>
        <source>Nettoyage</source>
        <translation></translation>
    </message>
    <message>
        <source>Nettoyer</source>
        <translation></translation>
    </message>
    <message>
        <source>Options de restauration</source>
        <translation></translation>
    </message>
    <message>
        <source>Ou restaurer les emails ?</source>
        <translation>Où restaurer les emails ?</translation>
    </message>
    <message>
        <source>Ou restaurer les fichiers ?</source>
        <translation>Où restaurer les fichiers ?</translation>
    </message>
    <message>
        <source>Quel logiciel utiliserez-vous pour importer les emails ?</source>
        <translation></translation>
    </message>
    <message>
        <source>RESTAURATION</source>
        <translation></translation>
    </message>
    <message>
        <source>Remplacer les fichiers existants</source>
        <translation></translation>
    </message>
    <message>
        <source>Restauration</source>
        <translation></translation>
    </message>
    <message>
        <source>Restaurer</source>
        <translation></translation>
    </message>
    <message>
        <source>Rien a restaurer</source>
        <translation>Rien à restaurer</translation>
    </message>
    <message>
        <source>Rien a supprimer</source>
        <translation>Rien à supprimer</translation>
    </message>
    <message>
        <source>Suppression</source>
        <translation></translation>
    </message>
    <message>
        <source>Toutes les versions</source>
        <translation></translation>
    </message>
    <message>
        <source>Valider</source>
        <translation></translation>
    </message>
    <message>
        <source>Vers quel logiciel souhaitez vous restaurer les emails ?</source>
        <translation>Vers quel logiciel souhaitez-vous restaurer les emails ?</translation>
    </message>
    <message>
        <source>Version la plus ancienne</source>
        <translation></translation>
    </message>
    <message>
        <source>Version la plus recente</source>
        <translation>Version la plus récente</translation>
    </message>
    <message>
        <source>Veuillez saisir votre mot de passe pour acceder a la suppresion de vos donnees.</source>
        <translation>Veuillez saisir votre mot de passe pour accéder à la suppression de vos données.</translation>
    </message>
    <message>
        <source>Vous avez choisi de remplacer les fichiers existants, certains fichiers pourraient etre ecrases.
Voulez vous continuer ?</source>
        <translation>Vous avez choisi de remplacer les fichiers existants, certains fichiers pourraient être écrasés.
Voulez-vous continuer ?</translation>
    </message>
    <message>
        <source>Vous devez choisir un dossier</source>
        <translation></translation>
    </message>
    <message>
        <source>fichiers</source>
        <translation></translation>
    </message>
    <message>
        <source>vous recommande la plus grande prudence dans le choix des donnees a nettoyer de votre espace de sauvegarde.&lt;br&gt;&lt;br&gt;Les elements selectionnes seront definitivement perdus une fois que vous aurez valide votre choix.</source>
        <translation>vous recommande la plus grande prudence dans le choix des données à nettoyer de votre espace de sauvegarde.&lt;br&gt;&lt;br&gt;Les éléments sélectionnés seront définitivement perdus une fois que vous aurez validé votre choix.</translation>
    </message>
    <message>
        <source>Selectionner tout les documents ?</source>
        <translation>Sélectionner tous les documents ?</translation>
    </message>
    <message>
        <source>Selectionner tout le bureau ?</source>
        <translation>Sélectionner tout le bureau ?</translation>
    </message>
    <message>
        <source>Selectionner toute cette messagerie ?</source>
        <translation>Sélectionner toute cette messagerie ?</translation>
    </message>
    <message>
        <source>Selectionner tout le disque ?</source>
        <translation>Sélectionner tout le disque ?</translation>
    </message>
    <message>
        <source>Annule par l&apos;utilisateur</source>
        <translation>Annulé par l&apos;utilisateur</translation>
    </message>
    <message>
        <source>Echec de la sauvegarde</source>
        <translation>Echec de la sauvegarde</translation>
    </message>
    <message>
        <source>Sauvegarde imcomplete</source>
        <translation>Sauvegarde imcomplète</translation>
    </message>
    <message>
        <source>Des erreurs ont ete detectes</source>
        <translation>Des erreurs ont été détectées</translation>
    </message>
    <message>
        <source>Sauvegarde validee</source>
        <translation>Sauvegarde validée</translation>
    </message>
    <message>
        <source>La suppression a ete traitee par nos serveurs</source>
        <translation>La suppression a été traitée par nos serveurs</translation>
    </message>
    <message>
        <source>La demande a ete traitee par nos serveurs</source>
        <translation>La demande a été traitée par nos serveurs</translation>
    </message>
    <message>
        <source>Echec de la suppression</source>
        <translation>Echec de la suppression</translation>
    </message>
    <message>
        <source>Refusee. Espace insuffisant sur le compte</source>
        <translation>Refusée. Espace insuffisant sur le compte</translation>
    </message>
    <message>
        <source>Aucun element n&apos;a ete selectionne</source>
        <translation>Aucun élément n&apos;a été selectionné</translation>
    </message>
    <message>
        <source>Sauvegarde de test validee</source>
        <translation>Sauvegarde de test validée</translation>
    </message>
    <message>
        <source>En cours de traitement par nos serveurs</source>
        <translation>En cours de traitement par nos serveurs</translation>
    </message>
    <message>
        <source>Sauvegarde arretee par l&apos;utilisateur</source>
        <translation>Sauvegarde arrêtée par l&apos;utilisateur</translation>
    </message>
    <message>
        <source>Restauration arretee par l&apos;utilisateur</source>
        <translation>Restauration arrêtée par l&apos;utilisateur</translation>
    </message>
    <message>
        <source>Restauration vide</source>
        <translation>Restauration vide</translation>
    </message>
    <message>
        <source>Annulee par erreur de transfert</source>
        <translation>Annulée par erreur de transfert</translation>
    </message>
    <message>
        <source>Sauvegarde automatique vide</source>
        <translation>Sauvegarde automatique vide</translation>
    </message>
    <message>
        <source>Sauvegarde vide</source>
        <translation>Sauvegarde vide</translation>
    </message>
    <message>
        <source>C_JNL_SAVE_AUTO</source>
        <translation>Sauvegarde Automatique</translation>
    </message>
    <message>
        <source>C_JNL_SAVE_AUTO_RETRY</source>
        <translation>Sauvegarde automatique relancée</translation>
    </message>
    <message>
        <source>C_JNL_SAVE_AUTO_ERROR</source>
        <translation>Sauvegarde automatique erronée</translation>
    </message>
    <message>
        <source>C_JNL_SAVE_AUTO_NOT_COMPLETE</source>
        <translation>Sauvegarde automatique imcomplète</translation>
    </message>
    <message>
        <source>C_JNL_SAVE_AUTO_REFUSED</source>
        <translation>Sauvegarde automatique refusée</translation>
    </message>
    <message>
        <source>C_JNL_SAVE</source>
        <translation>Sauvegarde</translation>
    </message>
    <message>
        <source>C_JNL_INSTALL</source>
        <translation>Installation</translation>
    </message>
    <message>
        <source>C_JNL_SAVE_ERROR</source>
        <translation>Sauvegarde manuelle erronée</translation>
    </message>
    <message>
        <source>C_JNL_SAVE_NOT_COMPLETE</source>
        <translation>Sauvegarde manuelle imcomplète</translation>
    </message>
    <message>
        <source>C_JNL_SAVE_REFUSED</source>
        <translation>Sauvegarde manuelle refusée</translation>
    </message>
    <message>
        <source>C_JNL_RESTORE</source>
        <translation>Restauration</translation>
    </message>
    <message>
        <source>C_JNL_CODE_RESTORE</source>
        <translation>Demande de code de restauration</translation>
    </message>
    <message>
        <source>C_JNL_CODE_DELETE</source>
        <translation>Demande de code de suppression</translation>
    </message>
    <message>
        <source>C_JNL_ASK_RESTORE</source>
        <translation>Demande de restauration</translation>
    </message>
    <message>
        <source>C_JNL_ASK_DELETE</source>
        <translation>Demande de suppression</translation>
    </message>
    <message>
        <source>C_JNL_DELETE</source>
        <translation>Suppression</translation>
    </message>
    <message>
        <source>C_JNL_CALL</source>
        <translation>Appel</translation>
    </message>
    <message>
        <source>C_JNL_LOCAL_SAVE</source>
        <translation>Sauvegarde locale</translation>
    </message>
    <message>
        <source>Nouveaux</source>
        <translation>Nouveaux</translation>
    </message>
    <message>
        <source>Mis a jour</source>
        <translation>Mis à jour</translation>
    </message>
    <message>
        <source>Restaures</source>
        <translation>Restaurés</translation>
    </message>
    <message>
        <source>Effaces</source>
        <translation>Effacés</translation>
    </message>
    <message>
        <source>Erreurs</source>
        <translation>Erreurs</translation>
    </message>
    <message>
        <source>n/a</source>
        <translation>n/a</translation>
    </message>
    <message>
        <source>Journal du</source>
        <translation>Journal du</translation>
    </message>
    <message>
        <source>1 - Veuillez selectionner les donnees qui doivent etre sauvegardees.</source>
        <translation>1 - Veuillez sélectionner les données qui doivent être sauvegardées.</translation>
    </message>
    <message>
        <source>2 - Puis cliquez sur le bouton &quot;Enregistrer&quot;</source>
        <translation></translation>
    </message>
    <message>
        <source>a</source>
        <translation>à</translation>
    </message>
    <message>
        <source>le</source>
        <translation>le</translation>
    </message>
    <message>
        <source>/s</source>
        <translation>/s</translation>
    </message>
    <message>
        <source>Operations</source>
        <translation>Opérations</translation>
    </message>
    <message>
        <source>Debut</source>
        <translation>Début</translation>
    </message>
    <message>
        <source>Fin</source>
        <translation>Fin</translation>
    </message>
    <message>
        <source>Duree</source>
        <translation>Durée</translation>
    </message>
    <message>
        <source>Fichiers</source>
        <translation>Fichiers</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>Vitesse</source>
        <translation>Vitesse</translation>
    </message>
    <message>
        <source>Resultat</source>
        <translation>Résultat</translation>
    </message>
    <message>
        <source>emails</source>
        <translation></translation>
    </message>
    <message>
        <source>Emails</source>
        <translation></translation>
    </message>
    <message>
        <source>Calculer</source>
        <translation></translation>
    </message>
    <message>
        <source>Sauvegarde</source>
        <translation></translation>
    </message>
    <message>
        <source>Taille de la selection</source>
        <translation>Taille de la sélection</translation>
    </message>
    <message>
        <source>Selection par types de fichier</source>
        <translation>Sélection par types de fichier</translation>
    </message>
    <message>
        <source>Enregistrer</source>
        <translation></translation>
    </message>
    <message>
        <source>Depot immediat</source>
        <translation>Dépôt immédiat</translation>
    </message>
    <message>
        <source>Depot plannifie</source>
        <translation>Dépôt plannifié</translation>
    </message>
    <message>
        <source>Cliquez ici pour sauvegarder votre selection maintenant</source>
        <translation>Cliquez ici pour sauvegarder votre sélection maintenant</translation>
    </message>
    <message>
        <source>Cliquez ici pour planifier vos horaires de sauvegardes automatiques</source>
        <translation></translation>
    </message>
    <message>
        <source>Sauvegardez vos fichiers ou qu&apos;ils soient : (sauf pieces jointes de messagerie)</source>
        <translation>Sauvegardez vos fichiers où qu&apos;ils soient : (sauf pièces jointes de messagerie)</translation>
    </message>
    <message>
        <source>Selection avancee...</source>
        <translation>Sélection avancée...</translation>
    </message>
    <message>
        <source>Actualiser</source>
        <translation></translation>
    </message>
    <message>
        <source>Depassement du forfait</source>
        <translation>Dépassement du forfait</translation>
    </message>
    <message>
        <source>Impossible d&apos;enregistrer votre selection.</source>
        <translation>Impossible d&apos;enregistrer votre sélection.</translation>
    </message>
    <message>
        <source>Impossible de preparer le calcul de votre selection.</source>
        <translation>Impossible de préparer le calcul de votre sélection.</translation>
    </message>
    <message>
        <source>Enregistrer les modifications apportees a votre selection ?</source>
        <translation>Enregistrer les modifications apportées à votre sélection ?</translation>
    </message>
    <message>
        <source>Vous allez etre dirige vers l&apos;ecran de planification. Vous pourrez y configurer les horaires de sauvegardes automatiques du logiciel</source>
        <translation>Vous allez être dirigé vers l&apos;écran de planification. Vous pourrez y configurer les horaires de sauvegardes automatiques du logiciel</translation>
    </message>
    <message>
        <source>Par defaut le logiciel a ete configure a l&apos;heure d&apos;installation du logiciel soit</source>
        <translation>Par défaut le logiciel a été configuré à l&apos;heure d&apos;installation du logiciel soit</translation>
    </message>
    <message>
        <source>du lundi au vendredi.</source>
        <translation></translation>
    </message>
    <message>
        <source>Filtres Systemes</source>
        <translation>Filtres Systèmes</translation>
    </message>
    <message>
        <source>Filtres Personnels</source>
        <translation></translation>
    </message>
    <message>
        <source>Nom / Extensions</source>
        <translation></translation>
    </message>
    <message>
        <source>Description</source>
        <translation></translation>
    </message>
    <message>
        <source>Exclure</source>
        <translation></translation>
    </message>
    <message>
        <source>Ajout d&apos;une selection personnelle</source>
        <translation>Ajout d&apos;une sélection personnelle</translation>
    </message>
    <message>
        <source>Suppression d&apos;une selection personnelle</source>
        <translation>Suppression d&apos;une sélection personnelle</translation>
    </message>
    <message>
        <source>Modification d&apos;une selection personnelle</source>
        <translation>Modification d&apos;une sélection personnelle</translation>
    </message>
    <message>
        <source>Titre :</source>
        <translation></translation>
    </message>
    <message>
        <source>Extension : *.</source>
        <translation></translation>
    </message>
    <message>
        <source>Ajouter</source>
        <translation></translation>
    </message>
    <message>
        <source>Supprimer</source>
        <translation></translation>
    </message>
    <message>
        <source>Modifier</source>
        <translation></translation>
    </message>
    <message>
        <source>Ajouter les applications connues</source>
        <translation></translation>
    </message>
    <message>
        <source>Retirer les applications connues</source>
        <translation></translation>
    </message>
    <message>
        <source>Une extension ne peut contenir les caracteres suivant :</source>
        <translation>Une extension ne peut contenir les caractères suivant :</translation>
    </message>
    <message>
        <source>Votre selection comporte des conflits, veuillez les corriger.</source>
        <translation>Votre sélection comporte des conflits, veuillez les corriger.</translation>
    </message>
    <message>
        <source>Solvanta ne peut pas demarrer : le verrou qui empeche deux copies du programme de tourner ensemble n&apos;a pas pu etre pris dans le dossier %1. Ce dossier doit appartenir a cet utilisateur et n&apos;etre accessible qu&apos;a lui.</source>
        <translation>Solvanta ne peut pas démarrer : le verrou qui empêche deux copies du programme de tourner ensemble n&apos;a pas pu être pris dans le dossier %1. Ce dossier doit appartenir à cet utilisateur et n&apos;être accessible qu&apos;à lui.</translation>
    </message>
    <message>
        <source>Solvanta tourne deja depuis le dossier du programme %1, dans une autre session ou pour un autre utilisateur. Une seule copie du programme peut utiliser ce dossier : fermez l&apos;autre copie ou installez Solvanta dans un dossier a vous.</source>
        <translation>Solvanta tourne déjà depuis le dossier du programme %1, dans une autre session ou pour un autre utilisateur. Une seule copie du programme peut utiliser ce dossier : fermez l&apos;autre copie ou installez Solvanta dans un dossier à vous.</translation>
    </message>
    <message>
        <source>Le dossier du programme %1 n&apos;est pas lisible pour cet utilisateur : %2.</source>
        <translation>Le dossier du programme %1 n&apos;est pas lisible pour cet utilisateur : %2.</translation>
    </message>
    <message>
        <source>Le dossier du programme %1 n&apos;est pas accessible en ecriture pour cet utilisateur : %2.</source>
        <translation>Le dossier du programme %1 n&apos;est pas accessible en écriture pour cet utilisateur : %2.</translation>
    </message>
    <message>
        <source>Solvanta ne peut pas demarrer. Installez-le dans un dossier qui appartient a cet utilisateur, ou donnez-lui ces droits.</source>
        <translation>Solvanta ne peut pas démarrer. Installez-le dans un dossier qui appartient à cet utilisateur, ou donnez-lui ces droits.</translation>
    </message>
    <message>
        <source>Solvanta continue, mais ce qu&apos;il doit y ecrire (journal, reglages, fichiers de travail) peut echouer. Installez-le dans un dossier qui appartient a cet utilisateur, ou donnez-lui ces droits.</source>
        <translation>Solvanta continue, mais ce qu&apos;il doit y écrire (journal, réglages, fichiers de travail) peut échouer. Installez-le dans un dossier qui appartient à cet utilisateur, ou donnez-lui ces droits.</translation>
    </message>
</context>
<context>
    <name>QAbstractFileIconProvider</name>
    <message>
        <source>Drive</source>
        <translation>Disque</translation>
    </message>
    <message>
        <source>Folder</source>
        <comment>All other platforms</comment>
        <translation>Dossier</translation>
    </message>
    <message>
        <source>Shortcut</source>
        <comment>All other platforms</comment>
        <translation>Raccourci</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Inconnu</translation>
    </message>
</context>
</TS>
