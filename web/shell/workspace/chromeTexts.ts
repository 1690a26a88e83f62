// The workspace and panel chrome speaks fixed English in every locale; the message catalogue
// holds the texts of the screens and sections.
export const chromeTexts = {
  productName: "Voram",
  popOut: "Pop out to window",
  close: "Close",
  lastPanelStays: "The last panel stays open",
  noPanels: "No panels open — click the sidebar to navigate, or drag an icon in to add one.",
  dockBack: "Dock back",
  syncing: "Syncing…",
  search: "Search or jump to…",
  notifications: "Notifications",
  you: "You",
  resize: "Resize panels",
  sections: "Sections",
} as const;
